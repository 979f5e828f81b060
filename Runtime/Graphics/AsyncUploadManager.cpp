#include "Runtime/Graphics/AsyncUploadManager.h"

AsyncUploadManager& GetAsyncUploadManager()
{
    static AsyncUploadManager s_Manager;
    return s_Manager;
}
