/*
 * Forwards a central's requests to the radio it was made with, passing the central itself along
 * with each one. Scans and connections are not recorded here; the only member that changes after
 * construction is the state, which the radio's side stores. The radio is held weakly, so a request
 * first locks it and does nothing once it is gone.
 */
#include "Platform/bluetooth/CBCentralManager.h"

#include "Platform/DispatchQueue.h"
#include "Platform/bluetooth/BluetoothRadio.h"

namespace platform::bluetooth {

CBCentralManager::CBCentralManager(std::weak_ptr<CBCentralManagerDelegate> delegate,
                                   std::shared_ptr<DispatchQueue> queue, std::weak_ptr<BluetoothRadio> radio)
    : delegate_(std::move(delegate)), queue_(std::move(queue)), radio_(std::move(radio)) {}

std::shared_ptr<CBCentralManager> CBCentralManager::initWithDelegate(
    const std::shared_ptr<CBCentralManagerDelegate>& delegate, std::shared_ptr<DispatchQueue> queue,
    const CBOptions& options) {
    // The fallback is settled before construction because queue_ is const and cannot be filled in
    // later.
    if (!queue) queue = DispatchQueue::main();
    auto radio = BluetoothRadio::shared();
    auto central = std::make_shared<CBCentralManager>(delegate, std::move(queue), radio);
    // Registration comes after make_shared, as the radio is handed a finished, shared central;
    // shared_from_this in the methods below needs that ownership too.
    radio->registerCentral(central, options);
    return central;
}

void CBCentralManager::scanForPeripheralsWithServices(const std::optional<std::vector<CBUUID>>& serviceUUIDs,
                                                      const CBOptions& options) {
    if (auto radio = radio_.lock()) radio->scan(shared_from_this(), serviceUUIDs, options);
}

void CBCentralManager::stopScan() {
    if (auto radio = radio_.lock()) radio->stopScan(shared_from_this());
}

void CBCentralManager::connectPeripheral(const std::shared_ptr<CBPeripheral>& peripheral, const CBOptions& options) {
    if (auto radio = radio_.lock()) radio->connect(shared_from_this(), peripheral, options);
}

void CBCentralManager::cancelPeripheralConnection(const std::shared_ptr<CBPeripheral>& peripheral) {
    if (auto radio = radio_.lock()) radio->cancelConnection(shared_from_this(), peripheral);
}

std::vector<std::shared_ptr<CBPeripheral>> CBCentralManager::retrieveConnectedPeripheralsWithServices(
    const std::vector<CBUUID>& serviceUUIDs) {
    // An empty list may also mean that the radio is gone.
    if (auto radio = radio_.lock()) return radio->retrieveConnected(shared_from_this(), serviceUUIDs);
    return {};
}

} // namespace platform::bluetooth
