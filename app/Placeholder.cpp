// temporary: app_lib needs one source until the main component lands
namespace { [[maybe_unused]] int placeholder = 0; }
