package com.example.mojang;

import com.google.common.base.Preconditions;
import com.google.gson.JsonObject;
import java.util.List;
import net.minecraft.commands.CommandSourceStack;
import net.minecraft.nbt.CompoundTag;
import net.minecraft.network.chat.Component;
import net.minecraft.world.entity.player.Player;

// An item: tooltips, chat messages, command feedback, saved data, a data-pack JSON and checks.
public class CrystalItem {
    private int uses;

    public void appendHoverText(List<Component> tooltip, CompoundTag tag) {
        tooltip.add(Component.literal("Right-click to charge"/*界面*/));
        tooltip.add(Component.translatable("item.example_mojang.crystal.tooltip"/*键名*/));
        if (tag.contains("owner"/*代码*/))
            tooltip.add(Component.literal("Owned by "/*界面*/).append(tag.getString("owner")));
    }

    public void use(Player player, CompoundTag tag) {
        uses = tag.getInt("uses"/*代码*/) + 1;
        tag.putInt("uses", uses);
        tag.putString("owner", player.toString());
        player.displayClientMessage(Component.literal("The crystal hums"/*界面*/), true);
        player.sendSystemMessage(Component.literal("Charged "/*界面*/ + uses + " times"/*界面*/));
        String cracked = "The crystal cracks"/*日志,界面*/;
        ExampleModLog.LOGGER.warn(cracked);
        player.displayClientMessage(Component.literal(cracked), false);
    }

    public int report(CommandSourceStack source, boolean broken) {
        if (broken) {
            source.sendFailure(Component.literal("The crystal is cracked"/*界面*/));
            return 0;
        }
        source.sendSuccess(() -> Component.literal("Crystal report sent"/*界面*/), false);
        return 1;
    }

    static int chargeOf(JsonObject json) {
        Preconditions.checkArgument(json.has("charge"/*代码*/), "A crystal needs a charge"/*异常*/);
        Preconditions.checkState(json.has("color"/*代码*/), "Crystal %s has no colour"/*异常*/, json);
        json.addProperty("checked"/*代码*/, 1);
        if (json.getAsJsonObject("charge") == null)
            throw new IllegalStateException("Charge is not an object"/*异常*/);
        return 1;
    }
}
