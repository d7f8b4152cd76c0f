// Not built yet.
namespace quelvo {}
