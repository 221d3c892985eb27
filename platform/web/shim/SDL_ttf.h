#pragma once
// The few SDL2_ttf calls the text cache makes, over stb_truetype: the browser build has no FreeType.
// Lines are laid out with the font's advances and kerning, white, coverage in the alpha channel.

#include <SDL.h>

typedef struct _TTF_Font TTF_Font;

int TTF_Init(void);
int TTF_WasInit(void);
void TTF_Quit(void);
const char* TTF_GetError(void);
// `ptsize` is the pixel height of a line, as the text cache asks for it.
TTF_Font* TTF_OpenFont(const char* file, int ptsize);
void TTF_CloseFont(TTF_Font* font);
SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color color);
