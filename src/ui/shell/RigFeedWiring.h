#pragma once

class TMainMidiForm;
class TRigFeedSettingsPage;
class TRigInput;

// The rig's WITS feed in for the running program: a TRigInput owned by the main window, on the
// settings of the page "Буровая" (--wits-in over them for this run), followed by the page's
// "Применить", and its panel "Буровая: ..." in the hint line. Returns the input.
TRigInput* StartRigInput(TMainMidiForm& main, TRigFeedSettingsPage* page);

// The main window's rig input (null before start-up has ended): Reading() is the rig's state
// for a logging cycle.
TRigInput* RigInputOf(const TMainMidiForm& main);
