/*
 * Turns a scene into one RenderFrame, a kind at a time: view, surroundings, meshes, particle
 * emitters, world-space labels, then the overlay UI. The frame and the helper lists are members
 * that outlive a call, so each call has to clear, overwrite or trim what the last one left. Label
 * and image lists are refilled in place through Next and cut to the used count at the end. Overlay
 * images and texts land in separate lists but share one running order number, which keeps their
 * mutual drawing order.
 */
#include "app/SceneRenderer.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/render/DrawnView.h"
#include "platform/render/Environment.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiSystem.h"

namespace bf {
namespace {

// A struck part shows nearly white, and glows a little so that it reads against a pale island.
constexpr float kFlashWhite = 0.85f;
constexpr float kFlashGlow = 0.35f;

// Centre also serves any value that is not listed here.
TextAlign ToAlign(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left: return TextAlign::Left;
    case TextAlignment::Right: return TextAlign::Right;
    default: return TextAlign::Center;
    }
}

// Generation in the upper 32 bits, index in the lower: generation 2 with index 5 gives
// 0x200000005. Two handles with the same index but different generations therefore get different
// ids.
uint64_t IdOf(const Item& item)
{
    const Handle h = item.GetHandle();
    return (uint64_t(h.generation) << 32) | h.index;
}

// The element after the last one used this frame, kept from earlier frames when there is one, so a
// steady frame reuses its strings' storage instead of allocating anew.
template <class T>
T& Next(std::vector<T>& list, size_t& used)
{
    // The counter never runs past the list's size, so one new element is enough. A returned
    // element may still hold an earlier frame's values, which the caller must overwrite, and the
    // reference holds only until the next call on the same list, as growing can move the elements.
    if (used == list.size()) {
        list.emplace_back();
    }
    return list[used++];
}

}  // namespace

const RenderFrame& SceneRenderer::Describe(const Scene& scene, float frameSeconds)
{
    // Every field below is written again, so nothing of the last frame shows through.
    frame.camera = CameraParams{};
    frame.time = float(scene.time.time);
    // Without a current view the camera keeps the default parameters set above.
    if (const std::optional<CameraParams> view = DrawnView::Current(scene)) {
        frame.camera = *view;
    }
    frame.items.clear();
    frame.particles.clear();
    emitters.clear();

    // A fresh frame supplies the values for a scene without an enabled Environment. Simply
    // skipping the fields would leave the previous scene's sky, light, water and fog in the kept
    // frame.
    const RenderFrame defaults;
    if (const Environment* env = scene.ActiveComponents<Environment>().FirstEnabled()) {
        frame.skyTopColor = glm::vec3(env->skyTopColor);
        frame.skyHorizonColor = glm::vec3(env->skyHorizonColor);
        frame.lightDirection = env->lightDirection;
        frame.lightColor = glm::vec3(env->lightColor);
        frame.water.enabled = env->water;
        frame.water.height = env->waterHeight;
        frame.water.color = env->waterColor;
        frame.shadowCenter = env->shadowCenter;
        frame.shadowHalfExtent = env->shadowHalfExtent;
        frame.fogStartDistance = env->fogStartDistance;
        frame.fogEndDistance = env->fogEndDistance;
    } else {
        frame.skyTopColor = defaults.skyTopColor;
        frame.skyHorizonColor = defaults.skyHorizonColor;
        frame.lightDirection = defaults.lightDirection;
        frame.lightColor = defaults.lightColor;
        frame.water = defaults.water;
        frame.shadowCenter = defaults.shadowCenter;
        frame.shadowHalfExtent = defaults.shadowHalfExtent;
        frame.fogStartDistance = defaults.fogStartDistance;
        frame.fogEndDistance = defaults.fogEndDistance;
    }

    for (const Renderer* renderer : scene.ActiveComponents<Renderer>()) {
        const Object& o = renderer->GetObject();
        const auto* filter = o.GetComponent<MeshFilter>();
        // A renderer draws only with a filter on the same object and a mesh that has triangles;
        // otherwise it is passed over without an error.
        if (filter && renderer->enabled && filter->SharedMesh() && !filter->SharedMesh()->triangles.empty()) {
            DrawItem item;
            // The item borrows the mesh through a plain pointer, so the mesh has to stay alive for
            // as long as the frame is used.
            item.mesh = filter->SharedMesh().get();
            item.model = o.transform.LocalToWorld();
            if (renderer->material) {
                item.color = renderer->material->color;
                item.glow = renderer->material->glow;
            }
            // At full flash a colour channel of 0.2 becomes 0.2 + 0.8 * 0.85 = 0.88, at half flash
            // 0.54. Alpha is kept, so a see-through part stays so, and the larger glow wins, so a
            // flash never dims a part that already glows more.
            if (const float flash = renderer->FlashAmount(scene.time.time); flash > 0.0f) {
                item.color = glm::vec4(glm::mix(glm::vec3(item.color), glm::vec3(1.0f), kFlashWhite * flash), item.color.w);
                item.glow = std::max(item.glow, kFlashGlow * flash);
            }
            item.castsShadow = renderer->castsShadow;
            frame.items.push_back(item);
        }
    }
    for (const ParticleEffect* effect : scene.ActiveComponents<ParticleEffect>()) {
        if (effect->enabled && !effect->preset.empty()) {
            const Object& o = effect->GetObject();
            ParticleEmitter e;
            e.id = IdOf(*effect);
            e.position = o.transform.GetPosition();
            e.preset = effect->preset;
            // Only the x scale counts, so an object stretched along y or z does not change its
            // particles.
            e.scale = effect->scale * o.transform.GetLossyScale().x;
            emitters.push_back(e);
        }
    }

    // Images and labels in their objects' creation order, an object's image before its label: the
    // canvas's drawing order.
    size_t images = 0;
    size_t texts = 0;
    size_t worldTexts = 0;
    const auto imageList = scene.ActiveComponents<Image>();
    const auto textList = scene.ActiveComponents<Text>();
    auto nextImage = imageList.begin();
    auto nextText = textList.begin();
    // Merges two lists, each taken to be in creation order. With images on objects 3 and 7 and
    // texts on 3 and 5, the rounds handle 3 (both), 5, then 7. The <= lets the image lead on a
    // tie, so that its label can be picked up in the same round.
    while (nextImage != imageList.end() || nextText != textList.end()) {
        const Image* image = nullptr;
        const Text* text = nullptr;
        if (nextText == textList.end() ||
            (nextImage != imageList.end() &&
             (*nextImage)->GetObject().CreationOrder() <= (*nextText)->GetObject().CreationOrder())) {
            image = *nextImage++;
            if (nextText != textList.end() && &(*nextText)->GetObject() == &image->GetObject()) {
                text = *nextText++;
            }
        } else {
            text = *nextText++;
        }
        const Object& o = image ? image->GetObject() : text->GetObject();
        // An object counts once, with its first of each, as GetComponent gives them.
        const Image* firstImage = o.GetComponent<Image>();
        const Text* firstText = o.GetComponent<Text>();
        if (image ? image != firstImage : text != firstText) {
            continue;
        }
        image = firstImage;
        text = firstText;
        const Canvas* canvas = Canvas::Of(o);
        if (!canvas) {
            continue;
        }
        // World-space canvases contribute labels only; an image on one is not described. A font
        // size of 40 at 0.01 world units a pixel gives a height of 0.4 and an outline of 0.032.
        if (canvas->mode == CanvasMode::WorldSpace) {
            if (text && text->enabled && !text->text.empty()) {
                WorldText& w = Next(frame.worldTexts, worldTexts);
                w.text = text->text;
                w.model = o.transform.LocalToWorld();
                w.worldHeight = text->fontSize * canvas->worldPixelSize;
                w.color = text->color;
                // Taken from a new WorldText, because the reused element may carry an older
                // colour.
                w.outlineColor = WorldText{}.outlineColor;
                w.outlineWidth = w.worldHeight * 0.08f;
            }
            continue;
        }
        // Overlay UI is drawn after this pass, in the canvas's own order.
    }
    UiSystem::DrawOrder(scene, &uiOrder);
    for (const Object* ui : uiOrder) {
        const Object& o = *ui;
        const auto* image = o.GetComponent<Image>();
        const auto* text = o.GetComponent<Text>();
        const Canvas* canvas = Canvas::Of(o);
        if ((!image && !text) || !canvas) {
            continue;
        }
        const auto* rect = o.GetComponent<UIRect>();
        const glm::vec3 position = o.transform.GetPosition();
        // Authored pixels to screen pixels: the canvas fits its reference screen into this one.
        const float canvasScale = canvas->ScaleFactor();
        const glm::vec2 scale(o.transform.GetLossyScale());
        if (image && image->enabled) {
            UiImage& ui = Next(frame.images, images);
            ui.position = glm::vec2(position);
            // Only the fallback of 64 authored pixels is multiplied by the canvas scale (128 at a
            // scale of 2); the laid-out size is used as UIRect returns it. Both follow the
            // object's own scale.
            ui.size = (rect ? rect->LaidOutSize() : glm::vec2(64.0f * canvasScale)) * scale;
            ui.pivot = rect ? glm::vec2(rect->pivot) : glm::vec2(0.5f);
            ui.color = image->color;
            ui.fillAmount = image->GetFillAmount();
            ui.sprite = image->sprite;
            ui.cornerRadius = image->cornerRadius * canvasScale;
            ui.rotationDegrees = 0.0f;
            // Next has already counted this image, hence the minus one: the first element drawn
            // gets 0, and a label on the same object gets 1, above its image.
            ui.order = int32_t(images + texts - 1);
        }
        if (text && text->enabled && !text->text.empty()) {
            UiText& ui = Next(frame.texts, texts);
            ui.text = text->text;
            ui.fontSize = text->fontSize * scale.y * canvasScale;
            ui.color = text->color;
            ui.alignment = ToAlign(text->align);
            glm::vec2 anchor(position);
            if (rect) {
                // The label's anchor point inside its rectangle follows its alignment.
                const glm::vec4 r = rect->ScreenRect();
                // The rectangle is x, y, width, height. For (100, 200, 300, 80) the anchor lies at
                // y 240, with x 100 for left, 250 for centre and 400 for right.
                anchor.y = r.y + r.w * 0.5f;
                anchor.x = text->align == TextAlignment::Left    ? r.x
                           : text->align == TextAlignment::Right ? r.x + r.z
                                                                 : r.x + r.z * 0.5f;
            }
            ui.position = anchor;
            // The outline grows with the text, 1.8 pixels at size 30, but stays at least one pixel
            // wide on small labels. Its alpha follows the text's, so a fading label takes its
            // outline along.
            ui.outlineWidth = std::max(1.0f, ui.fontSize * 0.06f);
            ui.outlineColor = glm::vec4(0.05f, 0.08f, 0.15f, 0.85f * text->color.w);
            ui.order = int32_t(images + texts - 1);
        }
    }
    // Cuts off elements left from a busier frame: if five labels were drawn before and three now,
    // the last two would otherwise still show. This has to follow both loops, when the counts are
    // final.
    frame.images.resize(images);
    frame.texts.resize(texts);
    frame.worldTexts.resize(worldTexts);
    // The simulation steps first, so the appended items show this frame's state; the list they
    // join was emptied at the top.
    particles.Update(emitters, frameSeconds);
    particles.AppendItems(&frame.particles);
    return frame;
}

}  // namespace bf
