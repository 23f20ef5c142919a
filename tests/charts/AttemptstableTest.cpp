/*
 * Checks that AttemptsCsv writes a header, then one CRLF-ended row per attempt numbered from 1,
 * and quotes the target when it needs it.
 */
#include "charts/Attemptstable.h"

#include <gtest/gtest.h>

namespace vowelscope {
namespace {

TEST(AttemptsTable, OneRowPerAttemptNumberedAsListed_WithTheTargetQuotedWhenItMustBe) {
  const std::vector<VowelAttempt> attempts = {
      {752.4, 1385.6, 40, 64.4},        // a second of 25 ms blocks
      {520.0, 997.0, 8, std::nullopt},  // made without a target: no score
  };
  // Hertz and score round to whole numbers (752.4 to 752, 1385.6 to 1386, 64.4 to 64), and a
  // missing score leaves the last field empty.
  EXPECT_EQ(AttemptsCsv(attempts, "a"),
            "attempt,target,f1_hz,f2_hz,seconds,score_percent\r\n"
            "1,a,752,1386,0.998,64\r\n"
            "2,a,520,997,0.200,\r\n");
  // A target holding a comma and quotes is wrapped in quotes, with each inner quote doubled.
  EXPECT_EQ(AttemptsCsv({attempts[1]}, "a, \"open\""),
            "attempt,target,f1_hz,f2_hz,seconds,score_percent\r\n"
            "1,\"a, \"\"open\"\"\",520,997,0.200,\r\n");
  EXPECT_EQ(AttemptsCsv({}, ""), "attempt,target,f1_hz,f2_hz,seconds,score_percent\r\n");
}

}  // namespace
}  // namespace vowelscope
