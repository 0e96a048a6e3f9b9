#include "product/product_info_yavo.h"

void RegisterProductYAVO() { ProductInfoClass = ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO"); }

namespace {

// The product registers itself when the program starts.
const bool registered = (RegisterProductYAVO(), true);

}  // namespace
