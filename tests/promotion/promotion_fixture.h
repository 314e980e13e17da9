#pragma once
// The promotion tests' world: an engine whose save store (and so its data folder) is a fresh temporary
// folder, a local web server, and the maker's list file written out line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/test_media.h"
#include "../platform/web/real_time.h"
#include "../platform/web/test_http_server.h"
#include "platform/browser/url_opener.h"
#include "platform/engine.h"
#include "promotion/app_data_manager.h"

namespace citybus::testing {

// The nine lines of a list file, plus an optional tenth.
struct ListFile {
    std::string bannerVisible = "1";
    std::string bannerIcon = "http://icons.example/banner.png";
    std::string bannerText = "Truck Simulator";
    std::string bannerTarget = "https://play.example/store?id=truck";
    std::string videoVisible = "1";
    std::string videoIcon = "http://icons.example/video.png";
    std::string videoText = "Coach Driver";
    std::string video = "http://videos.example/coach.mp4";
    std::string videoTarget = "https://play.example/store?id=coach";
    std::vector<std::string> more;  // line 10 and after

    std::string text(const std::string& eol = "\n") const {
        std::vector<std::string> lines = {bannerVisible, bannerIcon, bannerText, bannerTarget, videoVisible,
                                          videoIcon,     videoText,  video,      videoTarget};
        lines.insert(lines.end(), more.begin(), more.end());
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) out += (i ? eol : "") + lines[i];
        return out;
    }
};

class PromotionTest : public ::testing::Test {
protected:
    PromotionTest() {
        auto store = std::make_unique<SaveStore>();
        store->open(dir.file("save.db"));
        engine.set_save_store(std::move(store));
        browser::set_launcher([this](const std::vector<std::string>& argv) {
            if (argv.size() == 2 && argv[0] == "xdg-open") opened.push_back(argv[1]);
            return true;
        });
    }
    ~PromotionTest() override { browser::set_launcher(nullptr); }

    // A record whose three addresses are `paths` on the local server (full addresses pass as they are).
    AppDataManager& record(std::vector<std::string> paths) {
        SceneObject& o = engine.create_object("AppDataManager");
        o.set_active(false);
        auto& r = o.add_component<AppDataManager>();
        r.txtURLs.clear();
        for (const std::string& p : paths) r.txtURLs.push_back(p.starts_with("/") ? server.url(p) : p);
        o.set_active(true);  // wakes: the download starts
        return r;
    }
    // A record made ready by hand, for the panels' tests (its download of nothing fails at once).
    AppDataManager& ready_record(const ListFile& list) {
        auto gave_up = [this] {
            return engine.log().count("Hiçbir TXT URL'sine erişilemedi.");
        };
        const auto before = gave_up();
        AppDataManager& r = record({"", "", ""});
        run_until(engine, [&] { return gave_up() > before; });
        r.ParseAppData(list.text());
        return r;
    }
    bool logged(const std::string& text) { return engine.log().contains(text); }
    std::vector<std::string> log_texts() {
        std::vector<std::string> out;
        for (const LogLine& l : engine.log().lines()) out.push_back(l.text);
        return out;
    }

    TempDir dir;
    Engine engine;
    TestHttpServer server;
    std::vector<std::string> opened;  // what the store buttons opened
};

}  // namespace citybus::testing
