// Snippary's entry: the application object, the forms in their creation order, the message loop.
#include "Forms.h"

#include "Application.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit must make a write fail with its error, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::TApplication app(argc, argv);
    return RunSnippary(app);
}
