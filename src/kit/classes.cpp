#include "classes.h"

#include "sysutils.h"

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // A destructor that adds another component to this one is covered too: the loop tests the list
    // again.
    std::unique_ptr<TComponent> last = std::move(components_.back());
    components_.pop_back();
    last.reset();
  }
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> component) {
  component->owner_ = this;
  components_.push_back(std::move(component));
}

void TComponent::RemoveAndDestroy(TComponent* component) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == component) {
      std::unique_ptr<TComponent> doomed = std::move(*it);
      components_.erase(it);
      return;
    }
  }
}

void RunEvent(const TNotifyEvent& event, TObject* sender) {
  if (!event) return;
  const TNotifyEvent running = event;
  running(sender);
}

void ReadProperty(const std::wstring& object, const std::wstring& property, const std::function<void()>& read) {
  try {
    read();
  } catch (Exception& e) {
    // The message is changed in place and the bare throw passes on the same object; other
    // exception types go through untouched.
    e.SetMessage(FormatW(L"Error reading %ls%ls%ls: %ls", object.c_str(), L".", property.c_str(),
                         e.Message().c_str()));
    throw;
  }
}
