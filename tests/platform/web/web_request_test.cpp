/*
 * Drives WebRequest against a real HTTP server on the loopback port and checks what a caller sees:
 * the result kind, response code, text, bytes, headers, error and decoded texture. A test sets up
 * answers by path, starts requests, then runs engine frames until they are done, because outside
 * the waiting mode completion is watched from frame to frame. Some tests go through a routine that
 * co_awaits the request, which shows the frame it resumes on. The limits are shortened where a
 * time-out is the point, so that the tests take about a second instead of many.
 */
#include "platform/web/web_request.h"

#include <gtest/gtest.h>

#include "../test_media.h"
#include "platform/render/texture.h"
#include "platform/web/web_client.h"
#include "real_time.h"
#include "test_http_server.h"

namespace citybus::testing {
namespace {

class WebRequests : public ::testing::Test {
protected:
    // Runs frames until the request is done. It returns false if that does not happen in time, so
    // callers wrap it in ASSERT_TRUE before they read the result.
    bool finish(const std::shared_ptr<WebRequest>& r) {
        return run_until(engine, [&] { return r->done(); });
    }
    Engine engine;
    TestHttpServer server;
};

// Waits for a request in a routine, as the game's components do.
class Fetcher : public Behaviour<Fetcher> {
public:
    static void describe(Describe<Fetcher>&) {}
    // Stays -1 until the routine gets past its wait. Frame counts start at 0, so 0 is a real
    // answer: resumed on the first frame.
    int resumed_at = -1;
    std::shared_ptr<WebRequest> request;
    Routine fetch(std::string url) {
        // Kept in a member before the wait, so that a test can look at the request while the
        // routine is still suspended.
        request = WebRequest::get(std::move(url));
        co_await wait_for(request);
        resumed_at = static_cast<int>(engine().time().frame_count);
    }
};

TEST_F(WebRequests, TextBodyCodeAndHeadersOfAnAnswer) {
    // The literal is split after the byte-order mark because "\xBF1" would be read as one longer
    // hex escape. The body is 3 bytes of mark and 10 of text, hence the 13 bytes expected below,
    // while text() leaves the mark out.
    server.answer("/apps.txt", 200, "text/plain; charset=utf-8",
                  "\xEF\xBB\xBF"
                  "1\nline two");
    auto r = WebRequest::get(server.url("/apps.txt"));
    EXPECT_FALSE(r->done());
    EXPECT_EQ(r->result(), WebResult::InProgress);
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->result(), WebResult::Success) << r->error();
    EXPECT_EQ(r->response_code(), 200);
    EXPECT_EQ(r->text(), "1\nline two");  // the byte-order mark is not part of the text
    EXPECT_EQ(r->bytes().size(), 13u);
    // Header names match whatever their case, and a header that was not sent gives nullopt rather
    // than an empty string.
    EXPECT_EQ(r->response_header("content-TYPE"), "text/plain; charset=utf-8");
    EXPECT_EQ(r->response_header("X-Missing"), std::nullopt);
}

TEST_F(WebRequests, ARoutineWaitsOverFramesForASlowAnswer) {
    // The 300 ms delay has to outlast the five frames run below, or the check that the routine is
    // still waiting would fail.
    server.answer("/slow", HttpAnswer{200, "text/plain", "late", 300});
    auto& f = engine.create_object("f").add_component<Fetcher>();
    f.start_routine(f.fetch(server.url("/slow")));
    run_frames(engine, 5);
    EXPECT_EQ(f.resumed_at, -1);  // frames go on while the answer is on its way
    ASSERT_TRUE(run_until(engine, [&] { return f.resumed_at >= 0; }));
    EXPECT_GT(f.resumed_at, 5);
    EXPECT_EQ(f.request->text(), "late");
}

// Headless runs switch this on so that the same seed resumes the routine at the same frame.
TEST_F(WebRequests, WaitingUntilDoneResumesASlowAnswerOnTheFirstFrame) {
    server.answer("/slow", HttpAnswer{200, "text/plain", "late", 300});
    // The switch is static and so outlives the test. It is turned off before the checks, so that
    // it cannot leak into later frames or tests.
    WebRequest::set_wait_until_done(true);
    auto& f = engine.create_object("f").add_component<Fetcher>();
    f.start_routine(f.fetch(server.url("/slow")));
    run_frames(engine, 2);
    WebRequest::set_wait_until_done(false);
    EXPECT_EQ(f.resumed_at, 0);  // frame_count of the first frame
    EXPECT_EQ(f.request->text(), "late");
    // A failure is an answer too: it does not hold the frame for ever.
    WebRequest::set_wait_until_done(true);
    auto refused = WebRequest::get("http://127.0.0.1:1/none");
    // No frame runs between get() and this call, so the request has to reach its end within these
    // two calls alone.
    const bool done = refused->done();
    WebRequest::set_wait_until_done(false);
    EXPECT_TRUE(done);
    EXPECT_NE(refused->result(), WebResult::Success);
}

// A server that sends a byte or two a second is as good as a silent one: the speed floor ends it.
TEST_F(WebRequests, ATricklingAnswerIsEndedByTheSpeedFloor) {
    WebLimits limits;
    // At 2 bytes a second the 200-byte body would take 100 seconds. Bytes do keep arriving, so a
    // check for plain silence would not end it; the average speed over this one second does.
    limits.stall_timeout_ms = 1000;  // the default floor, over a second instead of fifteen
    web_client().set_limits(limits);
    server.answer("/trickle", HttpAnswer{200, "text/plain", std::string(200, 't'), 0, false, "", 2});
    server.answer("/fast", 200, "text/plain", std::string(20000, 'f'));
    auto trickle = WebRequest::get(server.url("/trickle"));
    // The counterpart: 20000 bytes sent at once must pass under the same limits.
    auto fast = WebRequest::get(server.url("/fast"));
    ASSERT_TRUE(run_until(
        engine, [&] { return trickle->done() && fast->done(); }, 10));
    EXPECT_EQ(trickle->result(), WebResult::ConnectionError);
    EXPECT_NE(trickle->error().find("too slow"), std::string::npos) << trickle->error();
    EXPECT_EQ(fast->result(), WebResult::Success);
}

// A headless run answers every request at a fixed frame, so it waits for it; it waits seconds, not
// minutes: then the request ends as a time-out, answered at that same frame.
TEST_F(WebRequests, WaitingUntilDoneHoldsTheRunForSecondsAtMost) {
    WebLimits limits;
    // The answer comes after 8 seconds and the run may be held for 1, so the request has to end by
    // the limit and not by the answer. The routine still resumes on frame 0, with a failure in
    // hand.
    limits.wait_until_done_ms = 1000;
    web_client().set_limits(limits);
    server.answer("/late", HttpAnswer{200, "text/plain", "late", 8000});
    WebRequest::set_wait_until_done(true);
    auto& f = engine.create_object("f").add_component<Fetcher>();
    f.start_routine(f.fetch(server.url("/late")));
    run_frames(engine, 2);
    WebRequest::set_wait_until_done(false);
    EXPECT_EQ(f.resumed_at, 0);
    EXPECT_EQ(f.request->result(), WebResult::ConnectionError);
    EXPECT_NE(f.request->error().find("Timeout"), std::string::npos) << f.request->error();

    // Without waiting (the desktop game) a frame never waits on the network.
    auto& g = engine.create_object("g").add_component<Fetcher>();
    // The same slow address with waiting off: three frames pass and the request stays open. The
    // server's destructor cuts the remaining delay short, so the test does not last 8 seconds.
    g.start_routine(g.fetch(server.url("/late")));
    run_frames(engine, 3);
    EXPECT_EQ(g.resumed_at, -1);
    EXPECT_FALSE(g.request->done());
}

TEST_F(WebRequests, FailuresByKind) {
    server.answer("/missing", 404, "text/html", "<h1>no</h1>");
    server.answer("/broken", 500, "", "");
    // Redirects to itself, so the client follows it until its redirect limit ends the request.
    server.answer("/loop", HttpAnswer{302, "", "", 0, false, "/loop"});
    server.answer("/to-file", HttpAnswer{302, "", "", 0, false, "file:///etc/passwd"});
    std::string closed;
    {
        // A server that is started and destroyed again gives an address with a port that was just
        // released, so the connection is refused.
        TestHttpServer gone;
        closed = gone.url("/x");
    }  // nothing listens there any more

    struct Case {
        std::string url;
        WebResult result;
        long code;
        std::string error_has;
    };
    // An HTTP error status is a ProtocolError. A redirect that cannot be followed is a
    // ConnectionError that keeps the 302 it got, and a connection that was never made leaves the
    // code at 0. An empty error_has means only that some error text must be there.
    std::vector<Case> cases = {
        {server.url("/missing"), WebResult::ProtocolError, 404, "HTTP 404"},
        {server.url("/broken"), WebResult::ProtocolError, 500, "HTTP 500"},
        {server.url("/loop"), WebResult::ConnectionError, 302, "redirect"},
        {server.url("/to-file"), WebResult::ConnectionError, 302, ""},
        {closed, WebResult::ConnectionError, 0, ""},
    };
    for (const Case& c : cases) {
        auto r = WebRequest::get(c.url);
        ASSERT_TRUE(finish(r)) << c.url;
        EXPECT_EQ(r->result(), c.result) << c.url << ": " << r->error();
        EXPECT_EQ(r->response_code(), c.code) << c.url;
        EXPECT_FALSE(r->error().empty()) << c.url;
        if (!c.error_has.empty()) {
            EXPECT_NE(r->error().find(c.error_has), std::string::npos) << r->error();
        }
    }
    // One hit shows that a failed request is not tried again.
    EXPECT_EQ(server.hits("/missing"), 1);
}

TEST_F(WebRequests, OnlyHttpAndHttpsAddressesAreFetched) {
    server.answer("/ok", 200, "text/plain", "ok");
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    // Besides other schemes, the list has addresses with no scheme, no host, a space, a line break
    // that would begin a header of its own, and a path of 9000 characters.
    for (std::string url : {std::string("ftp://") + host + "/ok", std::string("file:///etc/passwd"),
                            std::string("gopher://") + host + "/ok", std::string("javascript:alert(1)"),
                            std::string(""), host + "/ok", std::string("http://"), "http://" + host + "/o k",
                            "http://" + host + "/ok\r\nX-Evil: 1", "dict://" + host + "/ok",
                            "http://" + host + "/" + std::string(9000, 'a')}) {
        auto r = WebRequest::get(url);
        EXPECT_TRUE(r->done()) << url;  // refused at once, nothing sent
        EXPECT_EQ(r->result(), WebResult::ConnectionError) << url;
        EXPECT_FALSE(is_web_address(url)) << url;
    }
    // Several of the addresses above point at this path on the live server, so a count of 0 shows
    // that they were refused before anything was sent.
    EXPECT_EQ(server.hits("/ok"), 0);
    // The scheme is matched without regard to case. This only checks the address and fetches
    // nothing.
    EXPECT_TRUE(is_web_address("HTTPS://www.citybus.example/apps.txt"));
}

TEST_F(WebRequests, RedirectsAreFollowedUpToTheLimit) {
    server.answer("/list", 200, "text/plain", "here");
    // The Location is a bare path, so the client has to resolve it against the address it asked.
    server.answer("/moved", HttpAnswer{301, "", "", 0, false, "/list"});
    auto r = WebRequest::get(server.url("/moved"));
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->result(), WebResult::Success);
    EXPECT_EQ(r->text(), "here");
    EXPECT_EQ(server.hits("/moved") + server.hits("/list"), 2);
}

TEST_F(WebRequests, SafetyNetsEndOversizedAndStalledAnswers) {
    WebLimits limits;
    // The limit is inclusive: the 1000-byte body of /fits passes and the 5000 bytes of /big do
    // not. An oversized answer leaves no partial bytes behind.
    limits.max_body_bytes = 1000;
    limits.stall_timeout_ms = 1000;
    web_client().set_limits(limits);
    server.answer("/big", 200, "application/octet-stream", std::string(5000, 'x'));
    server.answer("/stall", HttpAnswer{200, "text/plain", std::string(100, 'y'), 0, true});
    server.answer("/fits", 200, "text/plain", std::string(1000, 'z'));

    auto big = WebRequest::get(server.url("/big"));
    auto stalled = WebRequest::get(server.url("/stall"));
    auto fits = WebRequest::get(server.url("/fits"));
    ASSERT_TRUE(finish(big) && finish(stalled) && finish(fits));
    EXPECT_EQ(big->result(), WebResult::ConnectionError);
    EXPECT_NE(big->error().find("larger than 1000 bytes"), std::string::npos) << big->error();
    EXPECT_TRUE(big->bytes().empty());
    EXPECT_EQ(stalled->result(), WebResult::ConnectionError);
    EXPECT_NE(stalled->error().find("Timeout"), std::string::npos) << stalled->error();
    EXPECT_EQ(fits->result(), WebResult::Success);
    EXPECT_EQ(fits->bytes().size(), 1000u);
}

TEST_F(WebRequests, AnAbortedTransferEndsAtOnce) {
    server.answer("/stall", HttpAnswer{200, "text/plain", "abcdef", 0, true});
    auto r = WebRequest::get(server.url("/stall"));
    // Waits until the server has logged the request, so that abort() hits a transfer under way and
    // not one that has yet to start.
    ASSERT_TRUE(run_until(engine, [&] { return server.hits("/stall") == 1; }));
    r->abort();
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->result(), WebResult::ConnectionError);
    EXPECT_EQ(r->error(), "aborted");
}

TEST_F(WebRequests, HeadGivesTheHeadersAndNoBody) {
    // The headers announce the length of a body that does not follow, and the request must still
    // count as a success.
    server.answer("/icon", 200, "image/webp", make_webp(4, 4, {0, 255, 0, 255}));
    auto r = WebRequest::head(server.url("/icon"));
    ASSERT_TRUE(finish(r));
    EXPECT_EQ(r->result(), WebResult::Success);
    EXPECT_EQ(r->response_header("Content-Type"), "image/webp");
    EXPECT_TRUE(r->bytes().empty());
    EXPECT_EQ(server.hits("/icon", "HEAD"), 1);
    EXPECT_EQ(server.hits("/icon", "GET"), 0);
}

TEST_F(WebRequests, TextureDownloadsDecodeOrFail) {
    server.answer("/a.png", 200, "image/png", make_png(3, 2, {255, 0, 0, 255}));
    server.answer("/b.webp", 200, "image/webp", make_webp(5, 4, {0, 0, 255, 255}));
    // The transfer itself succeeds with status 200 and an image type; only decoding fails. That is
    // why the result is DataProcessingError and not one of the network kinds.
    server.answer("/c.png", 200, "image/png", "<html>not a picture</html>");
    auto png = WebRequest::get_texture(server.url("/a.png"));
    auto webp = WebRequest::get_texture(server.url("/b.webp"));
    auto bad = WebRequest::get_texture(server.url("/c.png"));
    ASSERT_TRUE(finish(png) && finish(webp) && finish(bad));

    ASSERT_EQ(png->result(), WebResult::Success) << png->error();
    std::shared_ptr<Texture> t = png->texture();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    // Pixels read as 0xRRGGBBAA, so opaque red is 0xFF0000FF. (2, 1) is the last pixel of a 3 by 2
    // picture, which shows that the whole of it was decoded.
    EXPECT_EQ(t->pixel(2, 1), 0xFF0000FFu);
    EXPECT_EQ(textures().find(t->name()), t);  // a RawImage can name it
    // Asking again gives the same texture object, not a second copy.
    EXPECT_EQ(png->texture(), t);

    ASSERT_EQ(webp->result(), WebResult::Success) << webp->error();
    EXPECT_EQ(webp->texture()->pixel(4, 3), 0x0000FFFFu);

    EXPECT_EQ(bad->result(), WebResult::DataProcessingError);
    EXPECT_EQ(bad->texture(), nullptr);
}

}  // namespace
}  // namespace citybus::testing
