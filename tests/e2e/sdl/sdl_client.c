/* garvish-e2e-sdl: what a game linking SDL2 sees of the game pads.
 *
 * Usage: garvish-e2e-sdl NAME SECONDS [rumble]
 * Waits up to SECONDS for a joystick called NAME, then prints one line about it:
 *   "controller NAME mapping MAPPING" when SDL takes it for a game controller (with the
 *   mapping SDL made or found), "joystick-only NAME" otherwise; then, until SECONDS have
 *   passed, one line per game-controller event:
 *   "SECONDS.MICROS button NAME 0|1" or "SECONDS.MICROS axis NAME VALUE",
 * stamped with the wall clock (the clock of the emulated pad's log). Exit status 0 when a
 * controller was opened, 1 otherwise. No mapping is given to SDL. With "rumble" it asks
 * the controller to rumble (SDL_GameControllerRumble, strong 0x8000, weak 0x4000, 500 ms)
 * once it is open and prints "SECONDS.MICROS rumble STATUS" (0 when SDL took it). */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void stamp(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    printf("%lld.%06ld ", (long long)now.tv_sec, now.tv_nsec / 1000);
}

static int find_joystick(const char* name) {
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char* n = SDL_JoystickNameForIndex(i);
        if (n && strcmp(n, name) == 0) return i;
    }
    return -1;
}

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "rumble") == 0)) {
        fprintf(stderr, "usage: garvish-e2e-sdl NAME SECONDS [rumble]\n");
        return 2;
    }
    const char* name = argv[1];
    const Uint32 limit = (Uint32)atoi(argv[2]) * 1000u;
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        printf("sdl-init-failed %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 start = SDL_GetTicks();
    int index = -1;
    while (index < 0 && SDL_GetTicks() - start < limit) {
        SDL_PumpEvents();
        index = find_joystick(name);
        if (index < 0) SDL_Delay(100);
    }
    if (index < 0) {
        printf("not-found %s (%d joysticks)\n", name, SDL_NumJoysticks());
        SDL_Quit();
        return 1;
    }
    if (!SDL_IsGameController(index)) {
        printf("joystick-only %s\n", name);
        SDL_Quit();
        return 1;
    }
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) {
        printf("open-failed %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    char* mapping = SDL_GameControllerMapping(pad);
    printf("controller %s mapping %s\n", name, mapping ? mapping : "(none)");
    SDL_free(mapping);
    printf("ready\n");
    if (argc == 4) {
        const int status = SDL_GameControllerRumble(pad, 0x8000, 0x4000, 500);
        stamp();
        printf("rumble %d %s\n", status, status == 0 ? "" : SDL_GetError());
    }
    while (SDL_GetTicks() - start < limit) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
            stamp();
            printf("button %s %d\n",
                   SDL_GameControllerGetStringForButton(
                       (SDL_GameControllerButton)event.cbutton.button),
                   event.cbutton.state == SDL_PRESSED);
        } else if (event.type == SDL_CONTROLLERAXISMOTION) {
            stamp();
            printf("axis %s %d\n",
                   SDL_GameControllerGetStringForAxis((SDL_GameControllerAxis)event.caxis.axis),
                   event.caxis.value);
        }
    }
    SDL_GameControllerClose(pad);
    SDL_Quit();
    return 0;
}
