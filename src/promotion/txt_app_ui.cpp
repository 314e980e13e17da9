/*
 * Fills a promotion banner from the shared AppDataManager record and keeps it hidden until there
 * is something to show. Start hides the container and launches SetupUI, which polls the record
 * once a frame, sets the text, address and button, then hands over to LoadIcon. The container is
 * shown only in the icon callback, so the text and button are ready before the player sees them.
 */
#include "promotion/txt_app_ui.h"

#include "platform/browser/url_opener.h"
#include "platform/render/texture.h"
#include "promotion/app_data_manager.h"
#include "promotion/promotion_icon.h"

namespace citybus {

CITYBUS_COMPONENT(TxtAppUI);

void TxtAppUI::describe(Describe<TxtAppUI>& d) {
    d.field("uiContainer", &TxtAppUI::uiContainer)
        .field("appIcon", &TxtAppUI::appIcon)
        .field("descriptionText", &TxtAppUI::descriptionText)
        .field("openLinkButton", &TxtAppUI::openLinkButton)
        .op("OpenStorePage", &TxtAppUI::OpenStorePage);
}

void TxtAppUI::Start() {
    if (uiContainer) uiContainer->set_active(false);
    start_routine(SetupUI());
}

Routine TxtAppUI::SetupUI() {
    // The record has no time limit here: the banner may appear whenever it gets ready.
    for (;;) {
        AppDataManager* record = AppDataManager::Instance();
        if (record && record->isDataReady) break;
        co_await next_frame();
    }
    AppDataManager& record = *AppDataManager::Instance();
    // An unwanted banner ends the routine here, with the container still hidden from Start.
    if (!record.isBannerVisible) co_return;
    if (descriptionText) descriptionText->text = record.bannerDescription + " - Download On Google Play";
    m_targetURL = record.bannerTargetURL;
    if (openLinkButton) {
        // Clearing first leaves OpenStorePage as the button's one handler.
        openLinkButton->onClick.clear();
        openLinkButton->bind(*this, "OpenStorePage");
    }
    co_await wait_for(promotion::run_sub_routine(*this, LoadIcon(record.bannerIconURL)));
}

Routine TxtAppUI::LoadIcon(std::string iconURL) {
    return promotion::load_icon(std::move(iconURL), [this](std::shared_ptr<Texture> texture) {
        // The image takes only the texture's name; m_icon holds the texture itself for as long as
        // the banner may show it.
        m_icon = std::move(texture);
        if (appIcon) appIcon->texture = m_icon->name();
        if (uiContainer) uiContainer->set_active(true);
    });
}

void TxtAppUI::OpenStorePage() {
    browser::open_url(m_targetURL);
    if (uiContainer) uiContainer->set_active(false);
}

}  // namespace citybus
