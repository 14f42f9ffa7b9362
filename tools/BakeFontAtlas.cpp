// The build's step that bakes the UI font's distance-field atlas once, so that the window's start
// reads it instead of baking it: bf_bake_font_atlas FONT.ttf OUT.atlas
#include <iostream>

#include "app/render/GlRenderer.h"
#include "app/render/TextAtlas.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bf_bake_font_atlas FONT.ttf OUT.atlas\n";
        return 2;
    }
    bf::TextAtlas atlas;
    // The renderer's own bake size: the file is read only when the parameters match.
    if (const bf::Result<void> loaded = atlas.Load(argv[1], bf::GlRenderer::kFontBakePixels); !loaded) {
        std::cerr << "bf_bake_font_atlas: " << loaded.ErrorText() << "\n";
        return 1;
    }
    if (const bf::Result<void> saved = atlas.Save(argv[2]); !saved) {
        std::cerr << "bf_bake_font_atlas: " << saved.ErrorText() << "\n";
        return 1;
    }
    return 0;
}
