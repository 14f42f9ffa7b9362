// Stands where the game will stand in the web site until the game itself compiles for the browser:
// it goes through the same SDL window and WebGL 2 context, reads the scene from the preloaded data
// and keeps a main loop running, so the page, its script, the .wasm, the data and the service worker
// are all the real kind. It draws the game's sky above its water at the canvas's full pixel size.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace {

SDL_Window* window = nullptr;
int frames = 0;

void Frame()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const int horizon = height * 3 / 5;
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, horizon);
    glClearColor(0.12f, 0.50f, 0.80f, 1); // the water
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, horizon, width, height - horizon);
    glClearColor(0.36f, 0.64f, 0.95f, 1); // the sky
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (++frames == 1)
        EM_ASM({ document.documentElement.dataset.firstFrame = String(performance.now()); });
}

} // namespace

int main()
{
    std::ifstream sceneFile("/content/scene.json");
    const nlohmann::json scene = nlohmann::json::parse(sceneFile, nullptr, false);
    if (scene.is_discarded() || !scene.contains("levels")) {
        std::fprintf(stderr, "content/scene.json: not readable from the preloaded data\n");
        return 1;
    }
    std::printf("Bridgefront placeholder: the game is not yet built for the browser; scene with %zu levels\n",
                scene["levels"].size());

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The page's style sizes the canvas; resizable and high-DPI make SDL follow it at device pixels.
    window = SDL_CreateWindow("Bridgefront", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::fprintf(stderr, "WebGL 2: %s\n", SDL_GetError());
        return 1;
    }
    emscripten_set_main_loop(Frame, 0, true);
    return 0;
}
