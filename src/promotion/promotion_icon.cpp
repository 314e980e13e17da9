/*
 * Fetches a promotion icon in a coroutine and hands the finished texture to a callback. load_icon
 * picks one of two download paths from the Content-Type of a HEAD answer, and run_sub_routine lets
 * a caller start such a routine on a component and wait for its end.
 */
#include "promotion/promotion_icon.h"

#include "platform/component.h"
#include "platform/render/image_decoder.h"
#include "platform/render/texture.h"
#include "platform/web/web_request.h"
#include "promotion/promotion_text.h"

namespace citybus::promotion {

// Both parameters are taken by value because they are used after the co_await points, when the
// caller's own objects may be gone.
Routine load_icon(std::string iconURL, std::function<void(std::shared_ptr<Texture>)> loaded) {
    if (trim(iconURL).empty()) co_return;
    std::shared_ptr<WebRequest> head = WebRequest::head(iconURL);
    co_await wait_for(head);
    std::optional<std::string> type;
    if (head->succeeded()) type = head->response_header("Content-Type");
    // A substring test, so a type with parameters after "image/webp" matches too; a failed HEAD
    // leaves type empty and takes the other branch.
    if (type && type->find("image/webp") != std::string::npos) {
        std::shared_ptr<WebRequest> raw = WebRequest::get(iconURL);
        co_await wait_for(raw);
        if (!raw->succeeded()) co_return;
        std::shared_ptr<Texture> texture = textures().create("icon", 2, 2);
        if (!decode_image_into(raw->bytes(), *texture)) co_return;
        loaded(std::move(texture));
    } else {
        std::shared_ptr<WebRequest> download = WebRequest::get_texture(iconURL);
        co_await wait_for(download);
        if (!download->succeeded()) co_return;
        if (std::shared_ptr<Texture> texture = download->texture()) loaded(std::move(texture));
    }
}

std::shared_ptr<Request> run_sub_routine(Component& owner, Routine sub) {
    // Taken before the move, after which sub must not be used.
    std::shared_ptr<Request> end = sub.ended();
    owner.start_routine(std::move(sub));
    return end;
}

}  // namespace citybus::promotion
