// The virtual-key code of an SDL key: letters and digits by the key's symbol on the
// current layout, everything else by its position on the keyboard.
#pragma once

#include "app/WindowMessages.h"

struct SDL_Keysym;

WPARAM VirtualKeyOf(const SDL_Keysym& key);
