#include "console/signal_actions.h"

#include <gtest/gtest.h>

namespace meridux {
namespace {

extern "C" void earlierHandler(int) {}
extern "C" void laterHandler(int) {}

struct sigaction actionOf(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return action;
}

struct sigaction now(int signal) {
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  return current;
}

// SIGUSR1 has a handler of its own before, SIGUSR2 is ignored (nohup): the
// set goes on the first and off again, leaves the second alone, and keeps
// the mask it is given.
TEST(SignalActions, OnAndOffAgainAndIgnoredStaysIgnored) {
  struct sigaction before1 {};
  struct sigaction before2 {};
  const struct sigaction earlier = actionOf(earlierHandler);
  const struct sigaction ignored = actionOf(SIG_IGN);
  ASSERT_EQ(::sigaction(SIGUSR1, &earlier, &before1), 0);
  ASSERT_EQ(::sigaction(SIGUSR2, &ignored, &before2), 0);

  struct sigaction later = actionOf(laterHandler);
  sigfillset(&later.sa_mask);
  SignalActions<2> set;
  EXPECT_TRUE(set.install(0, SIGUSR1, later));
  EXPECT_FALSE(set.install(1, SIGUSR2, later));
  EXPECT_EQ(now(SIGUSR1).sa_handler, laterHandler);
  const struct sigaction put = now(SIGUSR1);
  EXPECT_EQ(sigismember(&put.sa_mask, SIGINT), 1);
  EXPECT_EQ(now(SIGUSR2).sa_handler, SIG_IGN);
  ASSERT_NE(set.previous(SIGUSR1), nullptr);
  EXPECT_EQ(set.previous(SIGUSR1)->sa_handler, earlierHandler);
  EXPECT_EQ(set.previous(SIGUSR2), nullptr);
  EXPECT_EQ(set.previous(SIGHUP), nullptr);

  set.restore();
  EXPECT_EQ(now(SIGUSR1).sa_handler, earlierHandler);
  EXPECT_EQ(now(SIGUSR2).sa_handler, SIG_IGN);
  EXPECT_EQ(set.previous(SIGUSR1), nullptr);

  ::sigaction(SIGUSR1, &before1, nullptr);
  ::sigaction(SIGUSR2, &before2, nullptr);
}

}  // namespace
}  // namespace meridux
