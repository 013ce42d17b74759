#include "platform/serial/Tries.h"

#include "platform/serial/CommPort.h"

namespace platform {

TryEnd Tries::beforeTry() {
  if (wire.aborting())
    return TryEnd::Aborted;
  bool debtGivenUp = false;
  const SettleEnd settled = wire.settle(&debtGivenUp);
  if (debtGivenUp)
    answerGivenUp = true;
  switch (settled) {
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
    answerGivenUp = false;
    break;
  case ExchangeOutcome::Aborted:
    return TryEnd::Aborted;
  case ExchangeOutcome::PortFailed:
    throw CommPortError(result.error);
  case ExchangeOutcome::Rejected:
    answerGivenUp = false; // a whole reply came: the radio answers
    return TryEnd::Failed; // the Link has marked the line garbled
  case ExchangeOutcome::TimedOut:
    // Heard and not answered right after an answer that never came whole: two in a row, the
    // radio has stopped answering. Its answer was not waited for (retryFollows) and stays owed.
    if (result.answerOwed && answerGivenUp)
      return TryEnd::Stopped;
    if (result.owedGivenUp)
      answerGivenUp = true;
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
    if (end == TryEnd::Accepted) {
      // After the last try nothing more goes out, so nothing is waited for before the failure.
      command.send();
      const ExchangeResult result =
          command.await(retryFollows(budget.failures() + 1 < budget.limit));
      end = judge(result, command.judge);
      if (afterTry)
        afterTry(end);
    }
    if (end == TryEnd::Accepted || end == TryEnd::Aborted)
      return end;
    budget.countFailure();
    if (end == TryEnd::Stopped)
      return end;
  }
  return TryEnd::Failed;
}

} // namespace platform
