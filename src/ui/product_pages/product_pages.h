// Makes the product's own pages known by class name to the product
// information, which lists them among the standard pages.
#pragma once

void RegisterProductPages();
