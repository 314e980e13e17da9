/*
 * Decides on each start whether a promotional film is due, then fetches, plays and closes it.
 * Start runs the counter routine, which waits for the promotion record, updates the saved count
 * and passes the decision to SetupUIAndVideo. That routine fills the panel, mutes the game and
 * picks the local file or the web address for PlayFrom, whose player events lead to OnPrepared or
 * OnVideoFinished. The end of the film, a playback error and the store button all finish in
 * CloseVideoAndRestoreAudio, which undoes the muting.
 */
#include "promotion/you_tube_stream_player.h"

#include <cstdint>

#include "platform/browser/url_opener.h"
#include "platform/files/data_folder.h"
#include "platform/render/texture.h"
#include "platform/time.h"
#include "platform/web/web_request.h"
#include "promotion/app_data_manager.h"
#include "promotion/promotion_icon.h"

namespace citybus {

CITYBUS_COMPONENT(YouTubeStreamPlayer);

void YouTubeStreamPlayer::describe(Describe<YouTubeStreamPlayer>& d) {
    d.field("videopanel", &YouTubeStreamPlayer::videopanel)
        .field("loadingPanel", &YouTubeStreamPlayer::loadingPanel)
        .field("rawImage", &YouTubeStreamPlayer::rawImage)
        .field("videoPlayer", &YouTubeStreamPlayer::videoPlayer)
        .field("icon", &YouTubeStreamPlayer::icon)
        .field("nametext", &YouTubeStreamPlayer::nametext)
        .field("openLinkButton", &YouTubeStreamPlayer::openLinkButton)
        .field("activeListeners", &YouTubeStreamPlayer::activeListeners)
        .hidden("localVideoPath", &YouTubeStreamPlayer::localVideoPath)
        .op("MuteAllAudioListeners", &YouTubeStreamPlayer::MuteAllAudioListeners)
        .op("RestoreAudioListeners", &YouTubeStreamPlayer::RestoreAudioListeners)
        .op("CloseVideoAndRestoreAudio", &YouTubeStreamPlayer::CloseVideoAndRestoreAudio)
        .op("OpenStorePage", &YouTubeStreamPlayer::OpenStorePage);
}

// Set in Awake so that the path is known before Start launches the routine that checks for the
// file.
void YouTubeStreamPlayer::Awake() { localVideoPath = data_folder_path(kVideoFileName); }

void YouTubeStreamPlayer::Start() { start_routine(SetupUIAndVideoWithCounter()); }

Routine YouTubeStreamPlayer::SetupUIAndVideoWithCounter() {
    if (loadingPanel) loadingPanel->set_active(true);
    auto ready = [] {
        AppDataManager* record = AppDataManager::Instance();
        return record && record->isDataReady;
    };
    float waited = 0;
    while (!ready() && waited < 5) {
        co_await next_frame();
        waited += Time::delta_time();
    }
    // The loop ends either on readiness or on the time limit, so readiness is asked again to tell
    // which it was.
    if (ready()) {
        SaveStore& save = engine().save();
        const int64_t c = save.get_int(videoCounterKey, 0);
        // With a limit of 3, saved counts of 0 and 1 become 1 and 2 without a film; at 2 the sum 3
        // reaches the limit, the film is due and the count returns to 0. A limit of 1 or less
        // makes it due on every start. The 64-bit count keeps the addition from overflowing at
        // INT_MAX.
        const bool forceVideoPlay = c + 1 >= AppDataManager::Instance()->videoCounterLimit;
        save.set_int(videoCounterKey, forceVideoPlay ? 0 : static_cast<int>(c + 1));
        // Saved before the panel opens, so quitting during the download or the film does not undo
        // the count.
        save.save_now();
        co_await wait_for(promotion::run_sub_routine(*this, SetupUIAndVideo(forceVideoPlay)));
    } else {
        // Not ready in time: no video this start, and the start does not count.
        if (videopanel) videopanel->set_active(false);
    }
    // Also covers the paths on which SetupUIAndVideo returns without touching the loading panel,
    // such as a film played from the local file.
    if (loadingPanel) loadingPanel->set_active(false);
}

Routine YouTubeStreamPlayer::SetupUIAndVideo(bool forceVideoPlay) {
    const AppDataManager& record = *AppDataManager::Instance();
    // The counter has already been reset by now, so a due film that the record switches off is
    // dropped, not held over to the next start.
    if (!record.isVideoVisible || !forceVideoPlay) {
        if (videopanel) videopanel->set_active(false);
        co_return;
    }
    // The record never changes once ready; these copies only spare looking it up again.
    const std::string remote = record.videoURL;
    const std::string iconURL = record.videoIconURL;
    // OpenStorePage reads this member, so it is set before the button is bound.
    m_targetURL = record.videoTargetURL;

    if (nametext) nametext->text = record.videoDescription;
    // Waits for the icon routine to end, so the panel does not open while the icon is still being
    // fetched.
    co_await wait_for(promotion::run_sub_routine(*this, LoadIcon(iconURL)));

    if (openLinkButton) {
        openLinkButton->onClick.clear();
        openLinkButton->bind(*this, "OpenStorePage");
    }
    if (videopanel) videopanel->set_active(true);
    // From here on the game is silent, even while the film downloads, so a path that gives up on
    // the film has to go through CloseVideoAndRestoreAudio.
    MuteAllAudioListeners();

    SaveStore& save = engine().save();
    // The file name is the same for every film, so its existence alone does not tell which film it
    // holds; the saved address does.
    if (file_exists(localVideoPath) && remote == save.get_string(videoURLKey)) {
        PlayFrom(localVideoPath);
        co_return;
    }
    if (loadingPanel) loadingPanel->set_active(true);
    std::shared_ptr<WebRequest> download = WebRequest::get(remote);
    co_await wait_for(download);
    // Starts as the web address and changes to the local path only after a complete write, so a
    // failed download or write falls back to streaming.
    std::string address = remote;
    if (download->succeeded()) {
        // The key names the file only once the file is whole on disk; a file that cannot be written
        // leaves the old file and key, and the film is streamed.
        if (write_whole_file(localVideoPath, download->bytes())) {
            save.set_string(videoURLKey, remote);
            save.save_now();
            address = localVideoPath;
        }
    } else if (is_web_address(remote)) {
        log_line("Video indirilemedi, linkten oynatılıyor...");
    } else {
        // The list comes from the network: it never makes the game open a file of this machine.
        log_line("Video indirilemedi; link http veya https değil, oynatılmıyor.");
        if (loadingPanel) loadingPanel->set_active(false);
        CloseVideoAndRestoreAudio();
        co_return;
    }
    if (loadingPanel) loadingPanel->set_active(false);
    PlayFrom(address);
}

void YouTubeStreamPlayer::PlayFrom(const std::string& address) {
    if (!videoPlayer) return;
    VideoPlayer& player = *videoPlayer;
    player.source = VideoSource::Url;
    player.url = address;
    // APIOnly draws nothing by itself: the frames go to a texture that OnPrepared hands to
    // rawImage. With audio output None, the film itself plays without sound.
    player.renderMode = VideoRenderMode::APIOnly;
    player.audioOutputMode = VideoAudioOutputMode::None;
    player.Prepare();
    player.prepareCompleted.add(*this, [this](VideoPlayer& p) { OnPrepared(p); });
    player.loopPointReached.add(*this, [this](VideoPlayer& p) { OnVideoFinished(p); });
    // A film that cannot be played would hold the panel over the scene, and the game mute, for good:
    // it closes as if it had ended (the player has logged why).
    player.errorReceived.add(*this, [this](VideoPlayer& p) { OnVideoFinished(p); });
}

Routine YouTubeStreamPlayer::LoadIcon(std::string iconURL) {
    return promotion::load_icon(std::move(iconURL), [this](std::shared_ptr<Texture> texture) {
        // The image refers to the texture by name, so m_icon keeps the texture owned here.
        m_icon = std::move(texture);
        if (icon) icon->texture = m_icon->name();
    });
}

void YouTubeStreamPlayer::OnPrepared(VideoPlayer& player) {
    // The player's texture is asked for only after preparation, when the film's size is known.
    if (rawImage && player.texture()) rawImage->texture = player.texture()->name();
    player.Play();
}

void YouTubeStreamPlayer::OnVideoFinished(VideoPlayer& player) { CloseVideoAndRestoreAudio(); }

// May be called more than once: after the first call the listener list is empty, so a repeat
// switches no listener on.
void YouTubeStreamPlayer::CloseVideoAndRestoreAudio() {
    if (videoPlayer) videoPlayer->Stop();
    if (videopanel) videopanel->set_active(false);
    RestoreAudioListeners();
}

void YouTubeStreamPlayer::MuteAllAudioListeners() {
    activeListeners.clear();
    for (AudioListener* listener : engine().find_all<AudioListener>()) {
        // Listeners that were already off are not recorded, so RestoreAudioListeners will not
        // switch them on by mistake.
        if (!listener->enabled()) continue;
        activeListeners.push_back(listener);
        listener->set_enabled(false);
    }
}

void YouTubeStreamPlayer::RestoreAudioListeners() {
    for (const Ref<AudioListener>& listener : activeListeners)
        if (AudioListener* l = listener.get()) l->set_enabled(true);
    activeListeners.clear();
}

void YouTubeStreamPlayer::OpenStorePage() {
    browser::open_url(m_targetURL);
    CloseVideoAndRestoreAudio();
}

}  // namespace citybus
