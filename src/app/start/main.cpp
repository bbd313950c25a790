// Vyrlume's entry point; the start-up sequence lives in the application shell.
#include "app/start/startup.h"

int main(int argc, char** argv) { return vyr::app::runVyrlume(argc, argv); }
