/*
 * Holds the built-in gas library as INI text, with one section per gas and a header that describes
 * each field. This text is written to the working folder only when no library file exists there,
 * so an existing or edited file is left untouched. Loading reads the file from the folder and
 * shows the operator an error when that fails. The overloads without arguments use WorkDir().
 */
#include "core/analysis/DefaultGasLibrary.h"

#include "core/files/SaveWholeFile.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The caption of the error message shown when the library cannot be loaded.
const QString kCaption = QStringLiteral("Библиотека газов");

// The shipped values and where they come from. A calibration with pure gases and a certified
// mixture on the instrument itself always replaces them: patterns and sensitivities depend on
// the ion source, the filter's mass-dependent transmission and the detector.
constexpr const char kDefaultText[] = R"(; Библиотека газов для расчета концентраций (ppm).
; Один раздел на газ, имя раздела - краткое имя газа:
;   name        - название газа
;   formula     - формула
;   sensitivity - чувствительность относительно азота (полная ионизация)
;   pattern     - спектр осколков: m/z:относительная интенсивность, через запятую
;   las         - мнемоника кривой LAS
;   wits        - номер элемента WITS (0 или нет поля - не передается)
; Числа пишутся с десятичной точкой.
;
; Источники значений:
; - спектры осколков (электронный удар, % от основного пика): библиотека gaslib.dat
;   открытого пакета srsinst.rga (лицензия MIT, Stanford Research Systems);
; - чувствительности: CRC Handbook of Chemistry and Physics (среднее 12 авторов, разброс
;   между датчиками около 15 %); сероводород - NASA TN D-5285;
; - изобутан и изопентан: отношения пиков 58/43, 42/43, 29/43, 57/43, 56/43, 72/43 из
;   опубликованных спектров электронного удара; остальные пики изомеров взяты у н-бутана и
;   н-пентана, пики 56 и 72 н-пентана - из тех же спектров;
; - наши оценки (источника нет): спектр воды, чувствительности пентанов, изобутана и толуола.
; Калибровка по чистым газам и аттестованной смеси на самом приборе заменяет эти значения.

[C1]
name = Метан
formula = CH4
sensitivity = 1.6
pattern = 16:100, 15:86, 14:16, 13:8
las = C1
wits = 1212

[C2]
name = Этан
formula = C2H6
sensitivity = 2.6
pattern = 28:100, 27:33, 30:26, 26:23, 29:21
las = C2
wits = 1213

[C3]
name = Пропан
formula = C3H8
sensitivity = 3.5
pattern = 29:100, 28:60, 27:47, 44:27, 43:23, 39:21, 41:14.5
las = C3
wits = 1214

; Изобутан: 58, 42 и 29 - пики н-бутана, умноженные на отношение изомеров
; (58/43 0.04 к 0.17, 42/43 0.35 к 0.14, 29/43 0.06 к 0.40); чувствительность - оценка.
[iC4]
name = Изобутан
formula = C4H10
sensitivity = 4.3
pattern = 43:100, 42:30, 41:27, 27:37, 28:32, 39:13, 29:6.6, 58:2.8
las = IC4
wits = 1215

[nC4]
name = н-Бутан
formula = C4H10
sensitivity = 4.3
pattern = 43:100, 29:44, 27:37, 28:32, 41:27, 39:13, 42:12, 58:12
las = NC4
wits = 1216

; Изопентан: 42, 29, 57, 56 и 72 - по отношениям изомеров к m/z 43 (42/43 0.88, 29/43 0.37,
; 57/43 0.58, 56/43 0.20, 72/43 0.09); пики 27 и 39 - как у н-пентана; чувствительность -
; оценка.
[iC5]
name = Изопентан
formula = C5H12
sensitivity = 5.2
pattern = 43:100, 42:82, 57:47, 29:46, 27:42, 56:20, 39:19, 72:9
las = IC5
wits = 1217

; н-Пентан: пики 56 и 72 - из опубликованных спектров (56/43 0.03, 72/43 0.12);
; чувствительность - оценка.
[nC5]
name = н-Пентан
formula = C5H12
sensitivity = 5.2
pattern = 43:100, 42:55, 27:42, 29:26, 39:19, 57:13, 72:12, 56:3
las = NC5
wits = 1218

[CO2]
name = Диоксид углерода
formula = CO2
sensitivity = 1.4
pattern = 44:100, 28:11, 16:9, 12:6
las = CO2
wits = 1222

; Сероводород по m/z 34 - справочно: 10 ppm меняют этот пик в воздухе на 1.5 %.
[H2S]
name = Сероводород
formula = H2S
sensitivity = 2.2
pattern = 34:100, 32:44, 33:42
las = H2S

[N2]
name = Азот
formula = N2
sensitivity = 1.0
pattern = 28:100, 14:6, 29:0.8
las = N2

[O2]
name = Кислород
formula = O2
sensitivity = 0.96
pattern = 32:100, 16:7, 34:0.4, 33:0.1
las = O2

[Ar]
name = Аргон
formula = Ar
sensitivity = 1.4
pattern = 40:100, 20:10
las = AR

; Вода: спектр - оценка.
[H2O]
name = Вода
formula = H2O
sensitivity = 0.93
pattern = 18:100, 17:23, 16:1
las = H2O

; Гелий, водород, бензол и толуол участвуют в расчете, только когда их массы сканируются.
[He]
name = Гелий
formula = He
sensitivity = 0.18
pattern = 4:100
las = HE

[H2]
name = Водород
formula = H2
sensitivity = 0.43
pattern = 2:100, 1:5
las = H2

[C6H6]
name = Бензол
formula = C6H6
sensitivity = 3.8
pattern = 78:100, 51:22, 52:20
las = C6H6

; Толуол: чувствительность - оценка.
[C7H8]
name = Толуол
formula = C7H8
sensitivity = 4.5
pattern = 91:100, 92:69
las = C7H8
)";

} // namespace

// The text's sections give each gas's name, formula, sensitivity relative to nitrogen, fragment
// pattern as comma-separated m/z:intensity pairs, and LAS mnemonic. Each section may also give a
// WITS item; a gas with no wits field is not transmitted.
QByteArray DefaultGasLibraryText() {
    return QByteArray(kDefaultText);
}

bool WriteDefaultGasLibraryIfMissing() {
    return WriteDefaultGasLibraryIfMissing(WorkDir());
}

bool WriteDefaultGasLibraryIfMissing(const QString& folder) {
    const QString path = QDir(folder).filePath(kGasLibraryFileName);
    // An existing file counts as success and is not compared with the built-in text, so changes to
    // the built-in values never reach a folder that already has a library.
    if (QFileInfo::exists(path))
        return true;
    // The result is whatever SaveWholeFile reports, so false means the file could not be written.
    return SaveWholeFile(path, DefaultGasLibraryText());
}

std::optional<TGasLibrary> LoadWorkGasLibrary() {
    return LoadWorkGasLibrary(WorkDir());
}

std::optional<TGasLibrary> LoadWorkGasLibrary(const QString& folder) {
    QString error;
    // LoadGasLibraryFile fills the error text only for the message below; a successful load shows
    // nothing.
    std::optional<TGasLibrary> library =
        LoadGasLibraryFile(QDir(folder).filePath(kGasLibraryFileName), &error);
    // The message adds a line saying that gas concentrations are not calculated. The empty
    // optional is still returned, so the caller decides what to do without a library.
    if (!library)
        ShowError(kCaption, error + QStringLiteral("\nКонцентрации газов не рассчитываются."));
    return library;
}
