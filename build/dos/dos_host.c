/* The layer under the 16-bit DOS build: writes that keep the text
 * stream's CR LF, perror and the program's own path. */
#define DOS_HOST_MAIN
#include <bios.h>
#include <errno.h>
#include <stdio.h>
#include "common.h"
#include "dos_host.h"

void dos_write(const char *data, int size, FILE *stream)
{
    while (size-- > 0)
        if (putc(*data++, stream) == EOF)
            break;
    if (ferror(stream))
        write_failed(stream);
}

/* DOS's own texts, by the error number its calls leave. */
static const char *const dos_errors[] = {
    "Error 0",
    "Invalid function number",
    "No such file or directory",
    "Path not found",
    "Too many open files",
    "Permission denied",
    "Bad file number",
    "Memory arena trashed",
    "Not enough memory",
    "Invalid memory block address",
    "Invalid environment",
    "Invalid format",
    "Invalid access code",
    "Invalid data",
    "Unknown error",
    "Invalid drive specified",
    "Attempt to remove current directory",
    "Not same device",
    "No more files"
};

void perror(const char *message)
{
    unsigned code;

    if (message[0] != '\0') {
        fputs(message, stderr);
        fputs(": ", stderr);
    }
    code = (unsigned)errno;
    if (code < sizeof dos_errors / sizeof dos_errors[0])
        fputs(dos_errors[code], stderr);
    else
        fprintf(stderr, "Error %u", code);
    fputc('\n', stderr);
    fflush(stderr);
}

/* INT 21h function 60h: DS:SI the path, ES:DI the 128-byte answer; 0,
 * or 1 with the carry set. The library's int86 sets ES to 0 for its own
 * use, so the call is made here. */
int dos_true_name(const char *path, char *name);

#asm
    export _dos_true_name
_dos_true_name:
    push bp
    mov bp,sp
    push si
    push di
    push es
    mov si,[bp+4]
    mov di,[bp+6]
    push ds
    pop es
    mov ax,#$6000
    int $21
    mov ax,#0
    jnc true_name_done
    mov ax,#1
true_name_done:
    pop es
    pop di
    pop si
    pop bp
    ret
#endasm

int host_true_name(const char *path, char *name)
{
    name[0] = '\0';
    if (dos_true_name(path, name) != 0)
        return 0;
    name[HOST_TRUE_NAME_SIZE - 1] = '\0';
    return name[0] != '\0';
}

int dos_create_new(const char *path, int *handle)
{
    union REGS regs;

    regs.h.ah = 0x5B;
    regs.x.cx = 0;
    regs.x.dx = (unsigned)path;
    int86(0x21, &regs, &regs);
    if (regs.x.cflag)
        return (int)regs.x.ax;
    *handle = (int)regs.x.ax;
    return 0;
}

int dos_delete(const char *path)
{
    union REGS regs;

    regs.h.ah = 0x41;
    regs.x.dx = (unsigned)path;
    int86(0x21, &regs, &regs);
    return regs.x.cflag ? (int)regs.x.ax : 0;
}

void dos_close(int handle)
{
    union REGS regs;

    regs.h.ah = 0x3E;
    regs.x.bx = (unsigned)handle;
    int86(0x21, &regs, &regs);
}

/* DS:DX the old name, ES:DI the new one: set here, as for function 60h. */
#asm
    export _dos_rename
_dos_rename:
    push bp
    mov bp,sp
    push di
    push es
    mov dx,[bp+4]
    mov di,[bp+6]
    push ds
    pop es
    mov ax,#$5600
    int $21
    jc rename_done
    mov ax,#0
rename_done:
    pop es
    pop di
    pop bp
    ret
#endasm

int host_is_device(FILE *stream)
{
    union REGS regs;

    regs.x.ax = 0x4400;
    regs.x.bx = (unsigned)fileno(stream);
    int86(0x21, &regs, &regs);
    return !regs.x.cflag && (regs.x.dx & 0x80) != 0;
}

/* DOS 3 and later keep the program's full path behind the environment:
 * after its NAME=VALUE strings, the empty string and a count word. */
static char program_path[128];

static char *own_path(void)
{
    union REGS regs;
    unsigned environment, offset;
    int n, ch;

    regs.h.ah = 0x62;
    int86(0x21, &regs, &regs);
    __set_es(regs.x.bx);
    environment = (unsigned)__deek_es(0x2C);
    __set_es(environment);
    offset = 0;
    while (__peek_es(offset) != 0) {
        while (__peek_es(offset) != 0)
            offset++;
        offset++;
    }
    offset += 3;
    for (n = 0; n < (int)sizeof program_path - 1
                && (ch = __peek_es(offset + n) & 0xFF) != 0; n++)
        program_path[n] = (char)ch;
    program_path[n] = '\0';
    return program_path;
}

int main(int argc, char **argv)
{
    if (argc > 0)
        argv[0] = own_path();
    return program_main(argc, argv);
}
