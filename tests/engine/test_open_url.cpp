// Opening a web address: handed to whoever opens them, recorded in tests and headless runs, and
// logged when nobody does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ct/headless/recording_url_opener.h"
#include "ct/platform/open_url.h"
#include "support/engine_fixture.h"

namespace ct::test {
namespace {

TEST(OpenURL, WithNoOpenerTheAddressGoesToTheLog) {
    // Setting an opener returns the one it replaces. Each test keeps that and sets it again at the
    // end, so the tests after it find the opener they would have had.
    const URLOpener previous = setURLOpener(nullptr);
    LogCapture log;
    openURL("https://example.com/app?id=1");
    EXPECT_TRUE(log.contains("open URL: https://example.com/app?id=1"));
    setURLOpener(previous);
}

TEST(OpenURL, ARecorderKeepsTheAddressesInOrderAndPutsTheOuterOpenerBack) {
    std::vector<std::string> outer;
    const URLOpener previous =
        setURLOpener([&outer](std::string_view url) { outer.emplace_back(url); });
    {
        RecordingURLOpener recorder;
        openURL("https://a.example");
        openURL("https://b.example");
        EXPECT_EQ(recorder.getURLs(),
                  (std::vector<std::string>{"https://a.example", "https://b.example"}));
        EXPECT_TRUE(outer.empty());
    }
    // The recorder went out of scope with the block above, so this address reaches the outer
    // opener, which saw neither of the first two.
    openURL("https://c.example");
    EXPECT_EQ(outer, std::vector<std::string>{"https://c.example"});
    setURLOpener(previous);
}

TEST(OpenURL, AnOpenerMayReplaceItselfWhileItRuns) {
    std::vector<std::string> seen;
    URLOpener second = [&seen](std::string_view url) {
        seen.push_back("second " + std::string(url));
    };
    const URLOpener previous = setURLOpener([&](std::string_view url) {
        // The running lambda is replaced here and still uses its captured reference to seen on the
        // next line, so the callable must stay alive until its call returns. The address x
        // therefore ends as "first x", and only y reaches the second opener.
        setURLOpener(second);
        seen.push_back("first " + std::string(url));
    });
    openURL("x");
    openURL("y");
    EXPECT_EQ(seen, (std::vector<std::string>{"first x", "second y"}));
    setURLOpener(previous);
}

}  // namespace
}  // namespace ct::test
