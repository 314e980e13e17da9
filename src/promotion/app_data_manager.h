#pragma once
// The promotion record of the run: which of the maker's other titles the banner and the promotional
// video show. One live instance, reachable as AppDataManager::Instance(); it downloads the list file
// from the first address of txtURLs that answers, parses it once, and survives every scene load.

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

    // The record of this run, or null before one has woken (or once it is gone).
    static AppDataManager* Instance();

    static void describe(Describe<AppDataManager>& d);
    void Awake() override;

    Routine TryLoadAppDataSequentially();
    void ParseAppData(std::string_view txtContent);
};

}  // namespace citybus
