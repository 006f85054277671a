// The Windows build's naming of files, run under Wine: a file opened
// through host_open_write for each UTF-8 name in the lines of names.txt, in the
// folder "sub" of the current one, holding its own name; and names that
// differ only in letter case beyond ASCII numbered as the file system
// compares them, the target's too. Exits 1 after printing each mismatch;
// the script around it looks at the files.
#include <cstdio>
#include <cstring>
#include <string>

#include "file_name.h"
#include "host.h"

namespace {

int failures = 0;

void expect(const std::string& what, const std::string& got, const std::string& wanted)
{
    if (got == wanted) return;
    std::printf("%s: got [%s], wanted [%s]\n", what.c_str(), got.c_str(), wanted.c_str());
    ++failures;
}

std::string unique(const char* given)
{
    char name[NAME_SIZE] = {};
    std::snprintf(name, sizeof name, "%s", given);
    host_file_name(name);
    name_make_unique(name);
    return name;
}

}  // namespace

int main()
{
    FILE* names = std::fopen("names.txt", "rb");
    if (names == nullptr) {
        std::printf("no names.txt\n");
        return 1;
    }
    char line[NAME_SIZE];
    while (std::fgets(line, sizeof line, names) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        const std::string joined = std::string("sub\\") + line;
        FILE* file = host_open_write(joined.c_str(), nullptr);
        if (file == nullptr) {
            std::printf("can't open [%s]\n", line);
            ++failures;
            continue;
        }
        std::fputs(line, file);
        std::fclose(file);
    }
    std::fclose(names);

    names_forget();
    const char* pairs[][3] = {
        {"\xC3\x89t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9-2.txt"},
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1",
         "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1-2"},
        {"\xD0\x94\xD0\xBE\xD0\xBC.txt", "\xD0\xB4\xD0\xBE\xD0\xBC.TXT",
         "\xD0\xB4\xD0\xBE\xD0\xBC-2.TXT"},
    };
    for (const auto& pair : pairs) {
        expect(pair[0], unique(pair[0]), pair[0]);
        expect(pair[1], unique(pair[1]), pair[2]);
    }
    // Names the file system keeps apart stay apart.
    expect("a.txt", unique("a.txt"), "a.txt");
    expect("\xC3\xA4.txt", unique("\xC3\xA4.txt"), "\xC3\xA4.txt");
    // The target, in the narrow calls' code page, compared the same way.
    name_of_target("Out.txt.");
    names_forget();
    expect("target", unique("OUT.TXT"), "OUT-2.TXT");
    return failures == 0 ? 0 : 1;
}
