#pragma once
// The promotion record of the run: which of the maker's other titles the banner and the promotional
// video show. One live instance, reachable as AppDataManager::Instance(); it downloads the list file
// from the first address of txtURLs that answers, parses it once, and survives every scene load.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace citybus {

class AppDataManager : public Behaviour<AppDataManager> {
public:
    std::vector<std::string> txtURLs = std::vector<std::string>(3);
    bool isBannerVisible = false;
    std::string bannerIconURL;
    std::string bannerDescription;
    std::string bannerTargetURL;
    bool isVideoVisible = false;
    std::string videoIconURL;
    std::string videoDescription;
    std::string videoURL;
    std::string videoTargetURL;
    int videoCounterLimit = 3;
    bool isDataReady = false;

    // Bounds of the list file. It holds nine short values, so a file far beyond that is no list of
    // ours and is refused whole; within it, an entry (the banner, lines 1 to 4, or the video, lines 5
    // to 9) with a value over its bound is refused: it stays hidden and its values empty.
    static constexpr size_t kMaxListBytes = 16 * 1024;  // the whole file: six full addresses and more
    static constexpr size_t kMaxTextBytes = 500;        // a description, in UTF-8 bytes (a few lines)
    static constexpr size_t kMaxAddressBytes = 2048;    // an icon, video or store address

    // The record of this run, or null before one has woken (or once it is gone).
    static AppDataManager* Instance();

    static void describe(Describe<AppDataManager>& d);
    void Awake() override;

    Routine TryLoadAppDataSequentially();
    void ParseAppData(std::string_view txtContent);
};

}  // namespace citybus
