package net.minecraft.network.chat;

// The translated component of 1.17–1.18.
public class TranslatableComponent extends MutableComponent {
    public TranslatableComponent(String key) {}

    public TranslatableComponent(String key, Object... arguments) {}
}
