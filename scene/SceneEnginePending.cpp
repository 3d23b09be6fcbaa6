// TEMPORARY: stands in for the camera start until the capture graph lands, which replaces it.
#include "scene/SceneEngine.h"

HRESULT SceneEngine::StartCamera() { return E_FAIL; }
