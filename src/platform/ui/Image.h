#pragma once
#include <algorithm>
#include <string>

#include "platform/core/Component.h"

namespace bf {

class Image final : public ComponentOf<Image> {
public:
    static constexpr const char* kTypeName = "Image";

    glm::vec4 color{1.0f};
    std::string sprite;  // "" for a plain rounded rectangle, else a sprite the renderer draws by name
    float cornerRadius = 8.0f;

    // A fill bar keeps its amount within 0 to 1; what is read back is what it holds.
    float GetFillAmount() const { return fillAmount; }
    void SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

    void Fields(FieldVisitor& v) override
    {
        v("color", color);
        v("sprite", sprite);
        v("cornerRadius", cornerRadius);
        v("fillAmount", fillAmount);
    }
    void OnLoaded() override { SetFillAmount(fillAmount); }

private:
    float fillAmount = 1.0f;
};

}  // namespace bf
