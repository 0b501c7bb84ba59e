/*
 * Creates a single rig input as a child of the main window and finds it again by object name, so a
 * second call returns the first input. Its settings come from the page, or from the form file when
 * there is no page, and a --wits-in source overrides the TCP part.
 */
#include "ui/shell/RigFeedWiring.h"

#include "core/files/WorkDir.h"
#include "core/shell/SetupFormFile.h"
#include "core/shell/StartupOptions.h"
#include "core/wits/RigInput.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/RigFeedSettingsPage.h"
#include "ui/shell/RigStatusPanel.h"

#include <QStatusBar>

TRigInput* StartRigInput(TMainMidiForm& main, TRigFeedSettingsPage* page) {
    // Reusing it keeps one input, one Applied connection and one status panel.
    if (TRigInput* running = RigInputOf(main))
        return running;
    auto* input = new TRigInput(&main);
    input->setObjectName(QStringLiteral("RigInput"));
    TWitsInputSettings settings =
        page ? page->Settings() : LoadWitsInputSettings(WorkFilePath(SetupFormFileName()));
    if (const std::optional<TWitsSource> source = ParseWitsSource(StartupWitsIn())) {
        settings.TcpEnabled = true;
        settings.Host = source->Host;
        settings.Port = source->Port;
        if (page)
            page->SetSettings(settings);
    }
    if (page)
        QObject::connect(page, &TRigFeedSettingsPage::Applied, input, &TRigInput::Apply);
    if (main.StatusHint)
        main.StatusHint->addPermanentWidget(new TRigStatusPanel(*input, main.StatusHint));
    // Applied last, after the panel is connected, so the panel sees the first status change.
    input->Apply(settings);
    return input;
}

TRigInput* RigInputOf(const TMainMidiForm& main) {
    return main.findChild<TRigInput*>(QStringLiteral("RigInput"), Qt::FindDirectChildrenOnly);
}
