#pragma once
// The promotional video: on every n-th start of its scene (n from the promotion record) a full panel
// plays a short film of another of the maker's titles, with its icon, description and store button,
// while every sound of the game is muted. The film is downloaded once into the data folder and played
// from there; a new address in the record downloads it again; a failed download streams it instead.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/ui/ui.h"
#include "platform/video/video_player.h"
#include "state/save_keys.h"

namespace citybus {

class Texture;

class YouTubeStreamPlayer : public Behaviour<YouTubeStreamPlayer> {
public:
    Ref<SceneObject> videopanel;
    Ref<SceneObject> loadingPanel;
    Ref<RawImage> rawImage;
    Ref<VideoPlayer> videoPlayer;
    Ref<RawImage> icon;
    Ref<Text> nametext;
    Ref<Button> openLinkButton;
    std::vector<Ref<AudioListener>> activeListeners;

    static constexpr const char* videoCounterKey = keys::videoCounter;
    static constexpr const char* videoURLKey = keys::videoURL;
    static constexpr const char* kVideoFileName = "video.mp4";
    // The data folder joined with "video.mp4" (set when the component wakes).
    std::string localVideoPath;

    static void describe(Describe<YouTubeStreamPlayer>& d);
    void Awake() override;
    void Start() override;

    Routine SetupUIAndVideoWithCounter();
    Routine SetupUIAndVideo(bool forceVideoPlay);
    Routine LoadIcon(std::string iconURL);
    void OnPrepared(VideoPlayer& player);
    void OnVideoFinished(VideoPlayer& player);
    void MuteAllAudioListeners();
    void RestoreAudioListeners();
    void CloseVideoAndRestoreAudio();
    // The store button: opens the promoted title's store page, then closes the video.
    void OpenStorePage();

private:
    void PlayFrom(const std::string& address);

    std::string m_targetURL;
    std::shared_ptr<Texture> m_icon;
};

}  // namespace citybus
