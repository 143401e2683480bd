package net.minecraft.network.chat;

public class MutableComponent implements Component {
    private final String text;

    MutableComponent(String text) {
        this.text = text;
    }

    public MutableComponent append(String text) {
        return this;
    }

    public MutableComponent append(Component sibling) {
        return this;
    }

    @Override
    public String getString() {
        return text;
    }
}
