/*
 * Asks SDL for the preferences folder and copies the result into a path, because SDL's own string
 * has to be freed.
 */
#include "device/user_data_folder.h"

#include <SDL.h>

namespace sf {

std::optional<std::filesystem::path> UserDataFolder(std::string& problem) {
    char* pref = SDL_GetPrefPath("Stackfort", "Stackfort");
    if (pref == nullptr) {
        problem = SDL_GetError();
        return std::nullopt;
    }
    std::filesystem::path folder = pref;
    SDL_free(pref);
    return folder;
}

}  // namespace sf
