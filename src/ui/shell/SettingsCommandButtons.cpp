/*
 * Holds the fixed table of the settings window's command buttons and hands it out as a read-only
 * span. CommandGroups walks the table in order and opens a new group box for each run of rows that
 * share a page and a group caption, so the row order decides both where buttons appear and where
 * boxes begin. BindButtons splits each button name into a window word and an action name to attach
 * that window's action.
 */
#include "ui/shell/SettingsCommandButtons.h"

#include "ui/shell/SettingsWindow.h"

namespace {

// These group captions are reused on several pages. A box is only reopened when the caption
// differs from the previous row's, so rows that share a caption on one page must stay next to each
// other.
constexpr const char* kRanges = "Диапазон масс ...";
constexpr const char* kMove = "Переместить диапазон ...";
constexpr const char* kChart = "Диапазон на графике ...";
constexpr const char* kStart = "Запуск по диапазону(ам) ...";
// Short aliases for the settings window's page indexes, so that each row fits on one line.
constexpr int kPower = TSetupMidiChildForm::kPowerPage;
constexpr int kCalibr = TSetupMidiChildForm::kCalibrPage;
constexpr int kKarot = TSetupMidiChildForm::kKarotPage;
constexpr int kSetup = TSetupMidiChildForm::kSetupPage;
constexpr int kNull = TSetupMidiChildForm::kNullLinePage;

// Each Button value is its window's word followed by its Action value, for example
// "CalibrActionNew" = "Calibr" + "ActionNew". BindButtons relies on that split, and a row that
// breaks it is skipped there and stays disabled. The "Main" rows on the Setup and Null pages are
// bound together by the word "Main".
constexpr TSettingsCommandButton kButtons[] = {
    {kPower, "Общее питание", "PowerActionOn", "ActionOn"},
    {kPower, "Общее питание", "PowerActionOff", "ActionOff"},
    {kPower, "Накал катода", "PowerActionNakalOn", "ActionNakalOn"},
    {kPower, "Накал катода", "PowerActionNakalOff", "ActionNakalOff"},
    {kCalibr, kRanges, "CalibrActionNew", "ActionNew"},
    {kCalibr, kRanges, "CalibrActionConfig", "ActionConfig"},
    {kCalibr, kRanges, "CalibrActionDelete", "ActionDelete"},
    {kCalibr, kMove, "CalibrActionForward", "ActionForward"},
    {kCalibr, kMove, "CalibrActionBackward", "ActionBackward"},
    {kCalibr, kChart, "CalibrActionPrintGroup", "ActionPrintGroup"},
    {kCalibr, kChart, "CalibrActionClearSeries", "ActionClearSeries"},
    {kCalibr, kStart, "CalibrActionStartGroup", "ActionStartGroup"},
    {kCalibr, kStart, "CalibrActionStartAll", "ActionStartAll"},
    {kKarot, kRanges, "KarotActionNew", "ActionNew"},
    {kKarot, kRanges, "KarotActionSetup", "ActionSetup"},
    {kKarot, kRanges, "KarotActionDelete", "ActionDelete"},
    {kKarot, kMove, "KarotActionUp", "ActionUp"},
    {kKarot, kMove, "KarotActionDown", "ActionDown"},
    {kKarot, kChart, "KarotActionPrintGroup", "ActionPrintGroup"},
    {kKarot, kChart, "KarotActionClearGroup", "ActionClearGroup"},
    {kKarot, kStart, "KarotActionRunGroup", "ActionRunGroup"},
    {kKarot, kStart, "KarotActionRunAll", "ActionRunAll"},
    {kSetup, "Развертка", "MainActionStart", "ActionStart"},
    {kSetup, "Развертка", "MainActionStop", "ActionStop"},
    {kNull, kRanges, "NullActionNew", "ActionNew"},
    {kNull, kRanges, "NullActionSetup", "ActionSetup"},
    {kNull, kRanges, "NullActionDelete", "ActionDelete"},
    {kNull, kMove, "NullActionForward", "ActionForward"},
    {kNull, kMove, "NullActionBackward", "ActionBackward"},
    {kNull, "Нулевую линию...", "MainActionSaveNullLine", "ActionSaveNullLine"},
    {kNull, "Нулевую линию...", "MainActionDropNullLine", "ActionDropNullLine"},
};

} // namespace

// Returns a span over the static table, which lives for the whole program, so callers may keep the
// span.
std::span<const TSettingsCommandButton> SettingsCommandButtons() {
    return kButtons;
}
