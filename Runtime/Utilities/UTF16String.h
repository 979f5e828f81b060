#pragma once
// UTF-16 text for the text renderer and immediate-mode GUI. A string either owns its buffer
// (allocated under the UTF16String label) or borrows one it must not free.
#include "Runtime/Utilities/UTF8.h"

class UTF16String
{
public:
    UTF16String() = default;
    // Converts UTF-8 text; an illegal sequence gives length 0.
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    // An owned buffer is handed over and the source left empty: a converted temporary given to
    // a string (every measured or drawn text is) costs no second buffer and copy. A borrowed one
    // is copied, as by the copy above.
    UTF16String(UTF16String&& other) noexcept;
    UTF16String& operator=(UTF16String&& other) noexcept;
    ~UTF16String();

    // Frees an owned buffer, then copies other's units into a new owned buffer.
    void CopyString(const UTF16String& other);

    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

    const UTF16* text = nullptr; // not NUL-terminated; null when empty
    int length = 0;
    bool owns = false;

private:
    void FreeOwned();
    void TakeFrom(UTF16String& other);
};
