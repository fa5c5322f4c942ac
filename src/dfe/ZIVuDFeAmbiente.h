// Environment of the services (element tpAmb): production or restricted production.
#pragma once

enum TpcnTipoAmbiente { taProducao, taHomologacao };
