// The update check against a real HTTP server on 127.0.0.1 that each test starts itself; the
// same cases run natively (libcurl) and, in the Windows build, under Wine (WinHTTP).

#include "settings/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "tests/settings/http_test_server.h"
#ifndef _WIN32
#include "tests/settings/scoped_env.h"
#endif

namespace ferlo {
namespace {

using test::HttpTestServer;
using test::Route;

using namespace std::chrono_literals;
using namespace std::string_literals;

// Ample for a page from 127.0.0.1 on a loaded machine; a check that ends before these ran out
// ended for another reason.
const FetchLimits Patient{5000ms, 10'000ms, 64 * 1024};
// For the server that never answers: the check ends by its time-out in about a second.
const FetchLimits Impatient{1000ms, 1000ms, 64 * 1024};
// For the server that sends its title only after SlowPause times eight: the whole fetch ends
// by the total time-out while bytes still arrive well within the connect time-out.
const FetchLimits Hasty{5000ms, 400ms, 64 * 1024};
constexpr auto SlowPause = 100ms;

// Plays the user: it answers the box with a fixed choice and records how often the box came up and
// which pages were opened.
class RecordingPrompt : public UpdatePrompt {
  public:
    explicit RecordingPrompt(bool pressOk = true) : m_pressOk(pressOk) {}
    bool ShowNewVersionFound() override {
        ++shown;
        return m_pressOk;
    }
    void OpenPage(const std::string& url) override { opened.push_back(url); }

    int shown = 0;
    std::vector<std::string> opened;

  private:
    bool m_pressOk;
};

std::string Page(std::string_view title) {
    return "<!DOCTYPE html>\n<html>\n<head>\n" + std::string(title) + "\n</head>\n</html>\n";
}

// The title on the given line of the body (1 = first), after filler lines.
std::string TitleOnLine(int line) {
    // TitleOnLine(11) writes ten filler lines and then the title as the eleventh.
    std::string body;
    for (int i = 1; i < line; ++i) body += "<p>filler</p>\n";
    return body + "<title>Ferlo+0.5.rar</title>\n";
}

Route PageRoute(std::string body) {
    return {Route::Kind::Page, 200, std::move(body), {}, {}};
}

class UpdateCheckTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
#ifndef _WIN32
        // A proxy set in the environment must not take our requests to 127.0.0.1 elsewhere.
        setenv("no_proxy", "127.0.0.1", 1);
#endif
        server = new HttpTestServer({
            {"/v05", PageRoute(Page("<title>Ferlo+0.5.rar</title>"))},
            {"/v10", PageRoute(Page("<title>Ferlo+1.0.rar</title>"))},
            {"/v04", PageRoute(Page("<title>Ferlo+0.4.rar</title>"))},
            {"/v03", PageRoute(Page("<title>Ferlo+0.3.rar</title>"))},
            {"/v010", PageRoute(Page("<title>Ferlo+0.10.rar</title>"))},
            {"/norar", PageRoute(Page("<title>Ferlo+0.5</title>"))},
            {"/upper", PageRoute(Page("<TITLE>Ferlo+0.5.rar</TITLE>"))},
            {"/crlf", PageRoute("<html>\r\n<title>Ferlo+0.5.rar</title>\r\n</html>\r\n")},
            {"/line11", PageRoute(TitleOnLine(11))},
            {"/line12", PageRoute(TitleOnLine(12))},
            {"/badline", PageRoute("<p>\xC3\x28</p>\n<title>Ferlo+0.5.rar</title>\n")},
            {"/badtitle", PageRoute("<title>Ferlo+0.5.rar</title> \xFF\n")},
            {"/missing404", {Route::Kind::Page, 404, Page("<title>Ferlo+0.5.rar</title>"), {}, {}}},
            {"/moved", {Route::Kind::Page, 302, {}, "/v05", {}}},
            {"/silent", {Route::Kind::Silent, 200, {}, {}, {}}},
            {"/endless", {Route::Kind::Endless, 200, "<title>Ferlo+0.5.rar</title>", {}, {}}},
            {"/slow", {Route::Kind::Slow, 200, TitleOnLine(9), {}, SlowPause}},
            // What a proxy is asked for: the whole address.
            {"http://updates.invalid/v05", PageRoute(Page("<title>Ferlo+0.5.rar</title>"))},
            {"/lines", PageRoute("one\r\ntwo\nthr\0ee\nfour\nfive"s)},
        });
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    static HttpTestServer* server;
};

HttpTestServer* UpdateCheckTest::server = nullptr;

// limits is a reference, so a case may only name limits that outlive the table, as the constants
// Patient and Impatient do.
struct CheckCase {
    const char* what;
    std::string path;  // on the test server, or a whole address when it has a scheme
    bool shown;
    const FetchLimits& limits = Patient;
};

TEST_F(UpdateCheckTest, ShowsTheBoxOnlyForANewerVersionAndOpensThePageOnOk) {
    const std::vector<CheckCase> cases = {
        {"0.5 is newer", "/v05", true},
        {"1.0 is newer: first digit above 0", "/v10", true},
        {"0.4 is ours", "/v04", false},
        {"0.3 is older", "/v03", false},
        {"0.10: only one digit counts", "/v010", false},
        {"no .rar after the marker", "/norar", false},
        {"the marker in other letter case", "/upper", false},
        {"CR LF lines", "/crlf", true},
        {"the title on line 11 is read", "/line11", true},
        {"the title on line 12 is not", "/line12", false},
        {"an invalid UTF-8 line adds nothing, the next still counts", "/badline", true},
        {"the title on an invalid UTF-8 line is lost", "/badtitle", false},
        {"a server error is no page", "/missing404", false},
        {"a redirect is followed", "/moved", true},
        {"a server that never answers ends by the time-out", "/silent", false, Impatient},
        {"a server that streams without end ends at the byte cap", "/endless", true},
        {"a slow server is read to the end within the time-out", "/slow", true},
        {"a slow server is cut off at the total time-out", "/slow", false, Hasty},
        {"no server at all", test::UnusedLocalUrl("/v05"), false},
        {"no address: no check", "", false},
        {"other schemes are neither fetched nor opened", "ftp://127.0.0.1/v05", false},
        {"not even a local file", "file:///dev/null", false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool onServer = !c.path.empty() && c.path.front() == '/';
        const std::string url = onServer ? server->Url(c.path) : c.path;
        RecordingPrompt prompt;
        UpdateCheckThread(url, prompt, c.limits);
        EXPECT_EQ(prompt.shown, c.shown ? 1 : 0);
        EXPECT_EQ(prompt.opened,
                  c.shown ? std::vector<std::string>{url} : std::vector<std::string>{});
    }
}

TEST_F(UpdateCheckTest, OpensNothingWhenTheBoxIsNotConfirmed) {
    RecordingPrompt prompt(false);
    UpdateCheckThread(server->Url("/v05"), prompt, Patient);
    EXPECT_EQ(prompt.shown, 1);
    EXPECT_TRUE(prompt.opened.empty());
}

#ifndef _WIN32
// libcurl takes the proxy from the environment; WinHTTP from the system's settings instead.
TEST_F(UpdateCheckTest, GoesThroughTheProxyThatTheEnvironmentNames) {
    const test::ScopedEnv proxy("http_proxy", server->Url("").c_str());
    RecordingPrompt prompt;
    UpdateCheckThread("http://updates.invalid/v05", prompt, Patient);
    EXPECT_EQ(prompt.opened, std::vector<std::string>{"http://updates.invalid/v05"});
}
#endif

TEST_F(UpdateCheckTest, ReadPageKeepsValidLinesWithoutTheirEndsUpToOneLineMoreThanTheLimit) {
    CInternet page(Patient);
    // A limit of 0 stands for no limit here: all five lines come back, joined without their ends.
    ASSERT_EQ(page.ReadPage(server->Url("/lines"), 0), 1);
    EXPECT_EQ(page.pageText, "onetwothrfourfive");  // a zero byte ends its line

    // A limit of 2 gives three lines: "one", "two" and "thr", the last cut at its zero byte.
    ASSERT_EQ(page.ReadPage(server->Url("/lines"), 2), 1);
    EXPECT_EQ(page.pageText, "onetwothr");
}

TEST_F(UpdateCheckTest, ReadPageStopsAtTheByteCap) {
    CInternet page(Patient);
    // Reaching the cap counts as success: the result is 1 and the text so far is kept.
    ASSERT_EQ(page.ReadPage(server->Url("/endless"), PageLineLimit), 1);
    // The size is the third value of Patient, met exactly although the server sends in blocks of
    // 4096 bytes after the title.
    EXPECT_EQ(page.pageText.size(), std::size_t{64 * 1024});
    // rfind with position 0 can only match at the very start, so this asks whether the page begins
    // with the title.
    EXPECT_EQ(page.pageText.rfind("<title>Ferlo+0.5.rar</title>", 0), 0u);
}

TEST_F(UpdateCheckTest, ReadPageFailsAndEmptiesThePageWhenItCannotBeRead) {
    CInternet page(Impatient);
    // Text from before shows that a failed read clears the page and does not leave an old version
    // number to be found. The two failures differ: the first address refuses the connection, the
    // second accepts it and never answers.
    page.pageText = "left over";
    EXPECT_EQ(page.ReadPage(test::UnusedLocalUrl("/"), PageLineLimit), 0);
    EXPECT_EQ(page.pageText, "");
    EXPECT_EQ(page.ReadPage(server->Url("/silent"), PageLineLimit), 0);
    EXPECT_EQ(page.pageText, "");
}

// Several checks at once, each on its own detached thread that keeps its prompt alive.
TEST_F(UpdateCheckTest, DetachedChecksRunSideBySideAndReleaseTheirPrompts) {
    // What a prompt leaves behind when it is destroyed; the test keeps it, since the prompt itself
    // is gone by the time the results are checked.
    struct Record {
        std::promise<void> ended;
        int shown = 0;
        std::vector<std::string> opened;
    };
    class SharedPrompt : public RecordingPrompt {
      public:
        explicit SharedPrompt(Record& record) : m_record(record) {}
        // Runs when the last owner lets go of the prompt, which is the event the test waits for.
        // The members of the base class still exist at this point and can be copied. set_value
        // must stay last: once the future is ready, the test reads the other two fields.
        ~SharedPrompt() override {
            m_record.shown = shown;
            m_record.opened = opened;
            m_record.ended.set_value();
        }

      private:
        Record& m_record;
    };

    const std::vector<std::string> urls = {server->Url("/v05"), server->Url("/silent"),
                                           server->Url("/v04"), server->Url("/v10")};
    // Given its full size at once, because the prompts hold references to the elements and a
    // growing vector would move them.
    std::vector<Record> records(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // The test keeps no pointer of its own, so the prompt dies when the check drops it. Only
        // index 1, the silent server, gets the short limits.
        StartUpdateCheck(urls[i], std::make_shared<SharedPrompt>(records[i]),
                         i == 1 ? Impatient : Patient);
    }
    for (Record& record : records) {
        // Waits far longer than the ten seconds in Patient. Only after this may the fields of the
        // record be read, as another thread wrote them.
        ASSERT_EQ(record.ended.get_future().wait_for(30s), std::future_status::ready);
    }
    const std::vector<int> shown = {records[0].shown, records[1].shown, records[2].shown,
                                    records[3].shown};
    // In the order of urls: 0.5 is newer, the silent server gives nothing, 0.4 is not newer and
    // 1.0 is.
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(records[3].opened, std::vector<std::string>{urls[3]});
}

// "9" is newer by its first character alone, and "0x5" shows that the second one is ignored.
// "0.49" is not newer, since its third character is 4, and "0." has no third character to compare.
TEST(UpdateVersionRule, OnlyTheFirstAndThirdCharactersCount) {
    const struct {
        const char* version;
        bool newer;
    } cases[] = {
        {"0.5", true},   {"1.0", true},        {"9", true},   {"0.4", false}, {"0.3", false},
        {"0.10", false}, {"0.49", false},      {"0x5", true}, {"0.", false},  {"0", false},
        {"", false},     {"\xC3\xA9.0", true},  // a first character beyond ASCII is above '0'
    };
    for (const auto& c : cases) {
        // The quotes make the empty version visible in a failure message.
        EXPECT_EQ(IsNewerVersion(c.version), c.newer) << '"' << c.version << '"';
    }
}

// The third argument is the text to search; when it is empty, pageText is searched instead.
TEST(ExtractBetween, SearchesTheSourceOrElseThePage) {
    CInternet page;
    page.pageText = "<title>Ferlo+0.5.rar</title>";
    EXPECT_EQ(page.ExtractBetween("<title>Ferlo+", ".rar", {}), "0.5");
    // The given text wins over the page, and the first ".rar" after the marker ends the result, so
    // the second one does not matter.
    EXPECT_EQ(page.ExtractBetween("<title>Ferlo+", ".rar", "x<title>Ferlo+1.0.rar.rar"), "1.0");
    // An end mark in front of the start marker does not count, and without one behind it the
    // result is empty.
    EXPECT_EQ(page.ExtractBetween("<title>Ferlo+", ".rar", ".rar<title>Ferlo+0.5"), "");
    EXPECT_EQ(page.ExtractBetween("<title>Ferlo+", ".rar", "<title>Ferlo+.rar"), "");
    page.pageText.clear();
    EXPECT_EQ(page.ExtractBetween("<title>Ferlo+", ".rar", {}), "");
}

}  // namespace
}  // namespace ferlo
