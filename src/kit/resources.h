// Resource ids of the component layer's own pictures: the OK and Cancel buttons' glyphs
// (tools/make_glyphs.cpp), one per size. The program's resource script includes this file and
// ships the bitmaps; plain #defines so that the resource compiler reads it too.
#ifndef TREVELYX_KIT_RESOURCES_H
#define TREVELYX_KIT_RESOURCES_H

#define IDB_GLYPH_OK_18 201
#define IDB_GLYPH_OK_23 202
#define IDB_GLYPH_OK_27 203
#define IDB_GLYPH_OK_36 204
#define IDB_GLYPH_CANCEL_18 211
#define IDB_GLYPH_CANCEL_23 212
#define IDB_GLYPH_CANCEL_27 213
#define IDB_GLYPH_CANCEL_36 214

#endif  // TREVELYX_KIT_RESOURCES_H
