// The program's one application object.
#include "CViewerApp.h"

CViewerApp theApp;
