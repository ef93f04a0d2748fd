#pragma once

// Element and attribute names of saved controllable states, shared by
// whatever writes or reads them.
namespace tezControllableToolbox
{
static constexpr const char* XML_ELEM_STATE = "state";
static constexpr const char* XML_ELEM_CONTROLLABLE = "c";
static constexpr const char* XML_ELEM_PARAMETER = "p";
static constexpr const char* XML_ELEM_VALUE = "v";
static constexpr const char* XML_ATTR_NAME = "name";
static constexpr const char* XML_ATTR_PREFIX = "prefix";
static constexpr const char* XML_ATTR_VALUE = "value";
}
