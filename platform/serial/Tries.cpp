#include "platform/serial/Tries.h"

#include "platform/serial/CommPort.h"

#include <QScopeGuard>

namespace platform {

TryEnd Tries::beforeTry() {
  if (wire.aborting())
    return TryEnd::Aborted;
  switch (wire.settle()) {
  case SettleEnd::Quiet:
    return TryEnd::Accepted;
  case SettleEnd::Flooded:
    return TryEnd::Failed;
  case SettleEnd::Aborted:
    return TryEnd::Aborted;
  }
  return TryEnd::Failed;
}

TryEnd Tries::judge(const ExchangeResult &result,
                    const std::function<Verdict(const std::vector<std::uint8_t> &)> &check) {
  if (wire.aborting())
    return TryEnd::Aborted;
  switch (result.outcome) {
  case ExchangeOutcome::Accepted:
    break;
  case ExchangeOutcome::Aborted:
    return TryEnd::Aborted;
  case ExchangeOutcome::PortFailed:
    throw CommPortError(result.error);
  case ExchangeOutcome::Rejected:
  case ExchangeOutcome::TimedOut:
    return TryEnd::Failed; // the Link knows what it left owed or garbled
  }
  switch (check ? check(result.reply) : Verdict::Accepted) {
  case Verdict::Accepted:
    return TryEnd::Accepted;
  case Verdict::Refused:
    return TryEnd::Failed;
  case Verdict::Garbled:
    wire.markOutOfStep();
    return TryEnd::Failed;
  }
  return TryEnd::Failed;
}

TryEnd Tries::run(const Command &command, const Budget &budget,
                  const std::function<void(TryEnd)> &afterTry) {
  while (budget.failures() < budget.limit) {
    TryEnd end = beforeTry();
    bool radioStopped = false;
    if (end == TryEnd::Accepted) {
      // After the last try nothing more goes out, so nothing is waited for before the failure.
      wire.setRetryFollows(budget.failures() + 1 < budget.limit);
      const auto restore = qScopeGuard([this] { wire.setRetryFollows(true); });
      command.send();
      const ExchangeResult result = command.await();
      radioStopped = result.answerGivenUp;
      end = judge(result, command.judge);
      if (afterTry)
        afterTry(end);
    }
    if (end != TryEnd::Failed)
      return end;
    budget.countFailure();
    // The radio heard the try and let its answer run past the bound: it has stopped answering,
    // and the tries left would each cost as much again.
    if (radioStopped)
      return TryEnd::Failed;
  }
  return TryEnd::Failed;
}

} // namespace platform
