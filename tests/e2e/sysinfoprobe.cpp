// Stands in for the system information tool in the Windows end-to-end test: the registry names
// it, the About window starts it, and it tells so by leaving started.txt beside itself.

#include <string>

#include <windows.h>

int main()
{
    wchar_t self[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return 1;
    std::wstring path(self, length);
    path.resize(path.find_last_of(L'\\') + 1);
    path += L"started.txt";
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const bool done = ::WriteFile(file, "started\r\n", 9, &written, nullptr) && written == 9;
    return ::CloseHandle(file) && done ? 0 : 1;
}
