// The log: a run of identical lines prints once with its count, and what the log keeps stays
// bounded over a long shift while expectations still find every line.

#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace citybus {
namespace {

struct Printed {
    double time;
    std::string text;
};

struct LogBench {
    LogBench() {
        log.set_clock([this] { return now; });
        log.set_sink([this](const LogLine& l) { printed.push_back({l.time, l.text}); });
    }
    void write(const std::string& text, int times = 1) {
        for (int i = 0; i < times; ++i, now += 0.02) log.write(text);
    }
    double now = 0;
    Log log;
    std::vector<Printed> printed;
};

TEST(Log, ARunOfIdenticalLinesPrintsOnceThenItsCount) {
    LogBench b;
    b.write("Current Selected Level0", 4);  // at 0, 0.02, 0.04, 0.06
    b.write("job 1: pay 205");
    b.write("Current Selected Level0", 2);  // a new run: printed again
    b.write("Current Selected Level1");
    b.write("Current Selected Level1");
    b.log.flush();  // the run ends with the run of the game
    b.log.flush();  // nothing more to say
    const std::vector<Printed> want = {
        {0.00, "Current Selected Level0"}, {0.06, "(repeated 3 more times)"},
        {0.08, "job 1: pay 205"},          {0.10, "Current Selected Level0"},
        {0.12, "(repeated 1 more time)"},  {0.14, "Current Selected Level1"},
        {0.16, "(repeated 1 more time)"},
    };
    ASSERT_EQ(b.printed.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(b.printed[i].time, want[i].time, 1e-9) << i;
        EXPECT_EQ(b.printed[i].text, want[i].text) << i;
    }
    // In memory each run is one line with its count; counts and searches see every line.
    ASSERT_EQ(b.log.lines().size(), 4u);
    EXPECT_EQ(b.log.lines()[0].repeats, 4u);
    EXPECT_NEAR(b.log.lines()[0].time, 0, 1e-9);
    EXPECT_EQ(b.log.written(), 9u);
    EXPECT_EQ(b.log.count("Current Selected Level0"), 6u);
    EXPECT_EQ(b.log.count_containing("Current Selected Level"), 8u);
    EXPECT_EQ(b.log.count("Current Selected Level"), 0u);
    EXPECT_TRUE(b.log.contains("pay 205"));
    EXPECT_FALSE(b.log.contains("(repeated"));  // the count lines are for the printout only
}

// Ten game hours of the garage's line at 50 a second, two lines taking turns, and a flood of
// different lines: the log keeps what it needs in bounded memory.
TEST(Log, ALongShiftKeepsMemoryBoundedAndEveryTextFindable) {
    Log log;
    size_t printed = 0;
    log.set_sink([&](const LogLine&) { ++printed; });
    const size_t bound = Log::kRecentBytes + Log::kOlderBytes;
    size_t peak = 0;
    log.write("SaveStore: starting a fresh store");
    for (int hour = 0; hour < 10; ++hour) {
        for (int i = 0; i < 180000; ++i) log.write("Current Selected Level0");
        for (int i = 0; i < 20000; ++i) log.write(i % 2 ? "Radio: tuned in" : "Radio: lost the station");
        for (int i = 0; i < 20000; ++i) log.write("job " + std::to_string(hour * 20000 + i) + ": pay 205");
        peak = std::max(peak, log.bytes());
    }
    EXPECT_LE(peak, bound);
    EXPECT_EQ(log.written(), 1 + 10u * 220000);
    EXPECT_EQ(log.count("Current Selected Level0"), 1800000u);
    EXPECT_EQ(log.count("Radio: tuned in"), 100000u);
    // Early lines and lines that came back again and again are still found...
    EXPECT_TRUE(log.contains("starting a fresh store"));
    EXPECT_TRUE(log.contains("job 199999: pay"));
    // ... only the flood of ever-new lines outgrows what is kept, and the log says how much it forgot.
    EXPECT_GT(log.forgotten(), 0u);
    EXPECT_LT(log.forgotten(), 200000u);
    EXPECT_EQ(log.count_containing(": pay 205") + log.forgotten(), 200000u);
    // The printout: the garage's runs once each hour, the turns and the flood line by line.
    log.flush();
    EXPECT_EQ(printed, 1 + 10u * (2 + 20000 + 20000));

    log.clear();
    EXPECT_EQ(log.bytes(), 0u);
    EXPECT_FALSE(log.contains("Current Selected"));
}

}  // namespace
}  // namespace citybus
