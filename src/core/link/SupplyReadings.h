#pragma once

#include <QtGlobal>

// The eleven adjustable supplies of the analyser, in the order Power.cfg stores them. The board
// names them in its reading replies; the power model (core/power) keeps their codes.
enum TPowerChannel {
    pcAmissi = 0,  // "Эмиссия": cathode emission current
    pcIoniz,       // "Ионизатор": ioniser voltage
    pcAnod,        // "Анод": anode voltage
    pcLinza,       // "Линза": lens voltage
    pcLambda,      // "Лямбда": lambda electrode voltage
    pcDiafr,       // "Диафрагма": diaphragm voltage
    pcVau,         // "ВЭУ": electron multiplier voltage
    pcKonvers,     // "Конв. электрод": conversion electrode voltage
    pcStepInakala, // "Шаг накала": filament current step (write only)
    pcTauINakala,  // "Период изм-ия": period of the filament current change (write only)
    pcInakala,     // "Накал": filament current
};
constexpr int kPowerChannelCount = 11;

// Where the link puts the supply readings the board reports: the link knows the channel and
// the raw code, the taker decides what it keeps (the power model refuses codes out of a
// channel's range).
class TSupplyReadingSink {
public:
    virtual ~TSupplyReadingSink() = default;
    virtual void StoreReading(TPowerChannel channel, qint16 code) = 0;
};
