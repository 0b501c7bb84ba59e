#include "core/power/PowerPolling.h"

#include "core/message/MessageService.h"
#include "core/power/PowerCommands.h"

#include <vector>

namespace {

std::vector<TExchangePacer::TStep> PollCycle(TDeviceLink& link) {
    std::vector<TExchangePacer::TStep> cycle;
    for (quint8 command : kPowerPollCommands)
        cycle.push_back({kPowerPollPauseMs, [&link, command](TExchangePacer::TDone done) {
                             if (!BeginPowerCommand(link, command, [done](bool) { done(); }))
                                 done(); // the pacer begins a step only with the link free
                         }});
    return cycle;
}

} // namespace

TPowerPolling::TPowerPolling(TDeviceLink& link, QObject* parent)
    : QObject(parent), pacer_(link, PollCycle(link)) {
    connect(&pacer_, &TExchangePacer::Failed, this, &TPowerPolling::ReportFailure);
}

TPowerPolling::~TPowerPolling() {
    pacer_.Stop();
}

void TPowerPolling::Start() {
    pacer_.Start();
}

void TPowerPolling::Stop() {
    pacer_.Stop();
}

void TPowerPolling::ReportFailure(const QString& /*reason*/) {
    // The queries have ended; the readings stop changing until the program is restarted.
    ShowError(u"ДИРОН"_qs, u"Поток опроса блока питания закрылся!"_qs);
}
