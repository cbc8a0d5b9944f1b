// Pulls the compiled resources into every program that links this library.
int qInitResources_zelvo_resources();

extern "C" int zv_resources_anchor()
{
    return qInitResources_zelvo_resources();
}

namespace {
const int zvResourcesLoaded = zv_resources_anchor();
}
