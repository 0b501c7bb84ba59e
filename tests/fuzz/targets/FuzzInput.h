#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes the fuzzer's bytes apart into the fields of a structured input; past the end every field
// reads as zero or empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return pos_ >= size_; }
    std::uint8_t Byte() { return AtEnd() ? 0 : data_[pos_++]; }
    quint16 Word() {
        const quint16 low = Byte();
        return quint16(low | (Byte() << 8));
    }
    double Double() {
        std::uint8_t bytes[sizeof(double)] = {};
        for (std::uint8_t& b : bytes)
            b = Byte();
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    QByteArray Take(std::size_t n) { return TakeView(n).toByteArray(); }
    // The next n bytes (fewer at the end) without a copy.
    QByteArrayView TakeView(std::size_t n) {
        const std::size_t k = std::min(n, size_ - std::min(pos_, size_));
        const QByteArrayView bytes(data_ + pos_, qsizetype(k));
        pos_ += k;
        return bytes;
    }
    // A length byte (below `longest`), then that many bytes as UTF-8 text.
    QString Text(int longest = 64) { return QString::fromUtf8(TakeView(Byte() % longest)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};
