/* Runs a command and prints the seconds from its start until a top-level X
 * window with the given name is mapped, then ends the command. Used by
 * scripts/bench-win32-startup.sh to time Windows programs under wine.
 *
 *   map_timer <window name> <command> [arguments...]
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int HasName(Display* display, Window window, const char* name) {
    char* found = NULL;
    int same = 0;
    if (XFetchName(display, window, &found) && found != NULL) {
        same = strcmp(found, name) == 0;
        XFree(found);
    }
    return same;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: map_timer <window name> <command> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "map_timer: cannot open the X display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = Seconds();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0) {
        perror("map_timer: fork");
        return 2;
    }
    alarm(120);
    double mapped = -1;
    while (mapped < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && HasName(display, event.xmap.window, argv[1])) {
            mapped = Seconds() - start;
        } else if (event.type == CreateNotify) {
            /* Names are set before mapping; watch the new window's own changes too. */
            XSelectInput(display, event.xcreatewindow.window, StructureNotifyMask);
        }
    }
    printf("%.4f\n", mapped);
    fflush(stdout);
    kill(-child, SIGKILL);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    return 0;
}
