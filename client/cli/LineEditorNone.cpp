// Builds without a line-editing library read plain lines and write no colour.
#include "client/cli/LineEditor.h"

namespace lobby::cli
{

std::unique_ptr<LineEditor> LineEditor::Open()
{
    return nullptr;
}

bool OutputTakesColour()
{
    return false;
}

} // namespace lobby::cli
