#pragma once

namespace quelvo {

// Not built yet: the statistics document and its file.
class StatsStore {
  public:
    virtual ~StatsStore() = default;
};

}  // namespace quelvo
