#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>

// Little-endian fields of the binary records that the board and the table files hold.
template <typename T> void AppendLE(QByteArray& out, T value) {
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof(T));
}

template <typename T> void WriteLE(void* destination, T value) {
    const T le = qToLittleEndian(value);
    std::memcpy(destination, &le, sizeof(T));
}

template <typename T> T ReadLE(const void* source) {
    T le;
    std::memcpy(&le, source, sizeof(T));
    return qFromLittleEndian(le);
}
