#pragma once
// Playing through an in-process driver session as a script would: commands in, answers checked,
// frames run one at a time until something holds, and the characters of the play field found by
// their props.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "driver_session.h"
#include "support/scratch_folder.h"

namespace chronotap::test {

class DriverPlayTest : public ::testing::Test {
  protected:
    using Json = nlohmann::json;

    static constexpr int kWandering = 2;
    static constexpr int kStop = 3;
    static constexpr int kMoveOut = 4;
    static constexpr int kPunch = 5;

    void TearDown() override {
        session.reset();
        scratch.reset();
    }

    // Points `res` at the content folder ($CHRONOTAP_RES) and skips the test when one of
    // `files` is not in it; callers that go on check IsSkipped().
    void useContent(std::initializer_list<const char*> files) {
        const char* env = std::getenv("CHRONOTAP_RES");
        ASSERT_NE(env, nullptr) << "CHRONOTAP_RES names the content folder";
        res = env;
        for (const char* file : files) {
            if (!std::filesystem::exists(res / file)) {
                GTEST_SKIP() << "no " << file << " in " << res;
            }
        }
    }
    // A scratch folder of the test's own (made on first use), removed with the test.
    const std::filesystem::path& scratchFolder() {
        if (!scratch) {
            scratch.emplace("chronotap-scenario");
        }
        return scratch->path();
    }

    Json ok(const Json& request) {
        Json answer = Json::parse(session->handle(request.dump()));
        EXPECT_EQ(answer["ok"], true) << request.dump() << " -> " << answer.dump();
        return answer;
    }
    void advance(double seconds) { ok({{"cmd", "advance"}, {"seconds", seconds}}); }
    Json info() { return ok({{"cmd", "info"}}); }
    Json find(Json query) {
        query["cmd"] = "find";
        return ok(query)["nodes"];
    }
    Json characters() { return find({{"type", "ZuTouchItem"}}); }
    Json world() { return find({{"type", "ZuWorld"}}).at(0); }
    // The main character is the one character that takes no taps; null when there is none.
    Json hero() {
        const Json nodes = characters();
        for (const Json& node : nodes) {
            if (node["props"]["touchable"] == false) {
                return node;
            }
        }
        return nullptr;
    }
    // A character in `status` that takes taps; with `uncovered`, only one that no character drawn
    // above it covers at its place, so that a tap there reaches it. Null when there is none.
    Json touchable(int status, bool uncovered = false) {
        const Json nodes = characters();
        for (const Json& node : nodes) {
            if (node["props"]["status"] != status || node["props"]["touchable"] != true) {
                continue;
            }
            if (!uncovered || !isCovered(node, nodes)) {
                return node;
            }
        }
        return nullptr;
    }
    // The picture is centred on the character's logical position.
    void tapCharacter(const Json& node) {
        ok({{"cmd", "tap"}, {"x", node["props"]["x"]}, {"y", node["props"]["y"]}});
    }
    // Runs frame by frame until `done` holds, for at most `seconds`.
    template <typename Done>
    bool until(Done done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) {
                return true;
            }
            advance(1.0 / 60);
        }
        return done();
    }
    // How often the effect `file` was played so far.
    int plays(const std::string& file) {
        const Json calls = ok({{"cmd", "audio"}})["calls"];
        int n = 0;
        for (const Json& call : calls) {
            n += call["op"] == "playEffect" && call["file"] == file;
        }
        return n;
    }

    std::unique_ptr<DriverSession> session;
    std::filesystem::path res;

  private:
    std::optional<ct::test::ScratchFolder> scratch;

    static bool isCovered(const Json& node, const Json& nodes) {
        const double x = node["props"]["x"];
        const double y = node["props"]["y"];
        for (const Json& other : nodes) {
            // About a character's picture apart: the one drawn above takes the tap.
            if (other["z"] > node["z"] && std::abs(other["props"]["x"].get<double>() - x) < 80 &&
                std::abs(other["props"]["y"].get<double>() - y) < 110) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace chronotap::test
